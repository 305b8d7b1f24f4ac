// The application's entry: it is handed the engine's link, builds the platform on it, makes the one application
// state, mounts the root screen and, once its first frame is drawn, starts the state's initialization, which
// restores a saved session.

#include "base/clock.h"
#include "base/files.h"
#include "core/state/app_state.h"
#include "engine/application/engine_channels.h"
#include "engine/application_link.h"
#include "platform/lifecycle.h"
#include "platform/platform.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/theme.h"
#include "ui/shell/messenger_app.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>

namespace dravik {
namespace {

using namespace std::chrono_literals;

// How long the state waits for the window's first frame before it starts anyway, as when the window never shows.
constexpr auto kFirstFrameWait = 2s;

Lifecycle::State lifecycleState(engine::LifecycleState state)
{
    switch (state) {
    case engine::LifecycleState::Resumed:
        return Lifecycle::State::Resumed;
    case engine::LifecycleState::Inactive:
        return Lifecycle::State::Inactive;
    case engine::LifecycleState::Hidden:
        break;
    }
    return Lifecycle::State::Hidden;
}

// Restoring the session opens the keyring and sets up TLS, which takes longer than drawing the window; the window's
// first frame shows the progress ring first, and the state starts right after it.
class StartAfterFirstFrame : public QObject {
public:
    StartAfterFirstFrame(QWidget &root, AppState &state)
        : QObject(&root)
        , m_state(&state)
    {
        root.installEventFilter(this);
        m_fallback.start(kFirstFrameWait, [this] { start(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A paint of the hidden window into an image before it shows is not the frame the user sees.
        if (event->type() == QEvent::Paint && static_cast<QWidget *>(watched)->isVisible()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &StartAfterFirstFrame::start, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void start()
    {
        if (std::exchange(m_started, true))
            return;
        m_fallback.stop();
        parent()->removeEventFilter(this);
        if (m_state)
            m_state->initialize();
        deleteLater();
    }

    QPointer<AppState> m_state;
    Timer m_fallback;
    bool m_started = false;
};

// Shown instead of the application when it has nowhere to keep its data.
QWidget *startFailure(const QString &text)
{
    auto *failure = new EmptyState(Icon("alert-circle-outline"), "维岚无法启动", text);
    failure->setObjectName("start-failure");
    return failure;
}

QWidget *start(engine::ApplicationLink &link)
{
    theme::apply(*qApp);
    // The texts are all Chinese and fixed; the locale only reaches Qt's own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto platform = systemPlatform(std::make_shared<EngineChannels>(*link.messenger));
    link.lifecycleChanged = [lifecycle = platform.lifecycle](engine::LifecycleState state) {
        lifecycle->setState(lifecycleState(state));
    };
    try {
        makeFolder(platform.folders.databases());
    } catch (const std::exception &error) {
        return startFailure(errorText(error));
    }
    auto *state = new AppState(platform);
    auto *root = new MessengerApp(*state);
    // The state lives as long as the root screen. As its last child it goes after the screens that show it.
    state->setParent(root);
    new StartAfterFirstFrame(*root, *state);
    return root;
}

} // namespace
} // namespace dravik

DRAVIK_EXPORT QWidget *dravikApplicationMain(dravik::engine::ApplicationLink &link)
{
    return dravik::start(link);
}
