/*
 * Asks the window-close question and shows its error as dialogs on a navigator, and gives the
 * outcome back as tasks to await. The two methods check the navigator first and leave the dialogs
 * themselves to the coroutines above them.
 */
#include "ui/shell/window_close_dialogs.h"

#include "base/async.h"
#include "ui/kit/dialog.h"
#include "ui/kit/navigator.h"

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
    // The pressed button's value comes back here: "quit" gives Quit, while the empty value of the
    // cancel button matches neither test and gives no choice.
    const auto chosen = co_await navigator.open(dialog);
    if (chosen == "tray")
        co_return WindowCloseChoice::Tray;
    if (chosen == "quit")
        co_return WindowCloseChoice::Quit;
    co_return std::nullopt;
}

// The message is taken by value, as a coroutine can outlast a reference to its caller's string.
Task<> showCloseError(Navigator &navigator, QString message)
{
    auto *dialog = new Dialog(window_close_text::kErrorTitle);
    dialog->setObjectName("window-close-error");
    dialog->setText(message);
    dialog->setInitialFocus(dialog->addButton(window_close_text::kErrorButton, Button::Kind::Primary, true));
    co_await navigator.open(dialog);
}

} // namespace

NavigatorCloseDialogs::NavigatorCloseDialogs(Navigator *navigator)
    : m_navigator(navigator)
{
}

Task<std::optional<WindowCloseChoice>> NavigatorCloseDialogs::askChoice(std::optional<WindowCloseChoice> current)
{
    // With no navigator to ask on, the task is already finished and holds no choice, just as after
    // a cancel.
    if (!m_navigator)
        return ready(std::optional<WindowCloseChoice>());
    return askCloseChoice(*m_navigator, current);
}

Task<> NavigatorCloseDialogs::showError(QString message)
{
    if (!m_navigator)
        return ready();
    return showCloseError(*m_navigator, message);
}

} // namespace dravik
