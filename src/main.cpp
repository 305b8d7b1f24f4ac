// The application's entry: it is handed the engine's link, builds the platform on it and returns the root screen.
// For now the root screen is a plain page, and the application answers the host's close requests.

#include "base/async.h"
#include "core/shell/window_close.h"
#include "engine/application/engine_channels.h"
#include "engine/application_link.h"
#include "platform/lifecycle.h"
#include "platform/platform.h"
#include "ui/kit/dialog.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QPointer>

namespace dravik {
namespace {

Task<std::optional<WindowCloseChoice>> askCloseChoice(Navigator &navigator, std::optional<WindowCloseChoice> current)
{
    namespace text = window_close_text;
    auto *dialog = new Dialog(text::kTitle);
    dialog->setObjectName("window-close-dialog");
    dialog->setText(text::prompt(current));
    dialog->addButton(text::kCancel, Button::Kind::Secondary, {})->setObjectName("window-close-cancel");
    dialog->addButton(text::kQuit, Button::Kind::Secondary, "quit")->setObjectName("window-close-quit");
    auto *tray = dialog->addButton(text::kTray, Button::Kind::Primary, "tray");
    tray->setObjectName("window-close-tray");
    dialog->setInitialFocus(tray);
    const auto chosen = co_await navigator.open(dialog);
    if (chosen == "tray")
        co_return WindowCloseChoice::Tray;
    if (chosen == "quit")
        co_return WindowCloseChoice::Quit;
    co_return std::nullopt;
}

Task<> showCloseError(Navigator &navigator, QString message)
{
    auto *dialog = new Dialog(window_close_text::kErrorTitle);
    dialog->setObjectName("window-close-error");
    dialog->setText(message);
    dialog->setInitialFocus(dialog->addButton(window_close_text::kErrorButton, Button::Kind::Primary, true));
    co_await navigator.open(dialog);
}

// The close dialogs, on the root navigator while it is there.
class NavigatorDialogs : public WindowCloseDialogs {
public:
    explicit NavigatorDialogs(Navigator *navigator)
        : m_navigator(navigator)
    {
    }

    Task<std::optional<WindowCloseChoice>> askChoice(std::optional<WindowCloseChoice> current) override
    {
        if (!m_navigator)
            return ready(std::optional<WindowCloseChoice>());
        return askCloseChoice(*m_navigator, current);
    }

    Task<> showError(QString message) override
    {
        if (!m_navigator)
            return ready();
        return showCloseError(*m_navigator, message);
    }

private:
    QPointer<Navigator> m_navigator;
};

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

// What the application is made of, living as long as its root screen.
class Application : public QObject {
public:
    Application(Navigator *root, engine::ApplicationLink &link)
        : QObject(root)
        , m_platform(systemPlatform(std::make_shared<EngineChannels>(*link.messenger)))
        , m_closeController(m_platform.channels, std::make_shared<NavigatorDialogs>(root),
                            windowClosePreferenceFile(m_platform.folders.applicationSupport))
    {
        link.lifecycleChanged = [lifecycle = m_platform.lifecycle](engine::LifecycleState state) {
            lifecycle->setState(lifecycleState(state));
        };
        root->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the first frame the application takes over closing the window.
        if (event->type() == QEvent::Paint && !std::exchange(m_started, true))
            QMetaObject::invokeMethod(this, [this] { m_closeController.start(); }, Qt::QueuedConnection);
        return false;
    }

private:
    Platform m_platform;
    WindowCloseController m_closeController;
    bool m_started = false;
};

// Until the start-up screens come: the application's name on an empty page.
Navigator *rootScreen()
{
    theme::apply(*qApp);
    auto *navigator = new Navigator;
    navigator->setObjectName("root");
    auto *page = new Page;
    page->setObjectName("placeholder");
    page->setBody(new EmptyState(Icon("message-text-outline"), "维岚", {}));
    navigator->open(page);
    return navigator;
}

} // namespace
} // namespace dravik

extern "C" [[gnu::visibility("default")]] QWidget *dravikApplicationMain(dravik::engine::ApplicationLink &link)
{
    auto *root = dravik::rootScreen();
    new dravik::Application(root, link);
    return root;
}
