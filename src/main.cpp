// The application's entry: it is handed the engine's link, builds the platform on it, makes the one application
// state, mounts the root screen and starts the state's initialization, which restores a saved session.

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

namespace dravik {
namespace {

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
    state->initialize();
    return root;
}

} // namespace
} // namespace dravik

DRAVIK_EXPORT QWidget *dravikApplicationMain(dravik::engine::ApplicationLink &link)
{
    return dravik::start(link);
}
