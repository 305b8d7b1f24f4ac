/*
 * Opens a notice dialog that names the member and has a single button, and finishes when the
 * dialog does. Without a navigator around the context it returns at once and shows nothing.
 */
#include "ui/home/agent_manager.h"

#include "ui/kit/dialog.h"
#include "ui/kit/navigator.h"

namespace dravik {

Task<> chooseAgentManager(QWidget &context, AppState *, MemberRecord member)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return;
    auto *dialog = new Dialog("设置员工领导");
    dialog->setObjectName("agent-manager-dialog");
    dialog->setText("为「" + member.displayName() + "」设置领导的功能即将上线。");
    dialog->setInitialFocus(dialog->addButton("知道了", Button::Kind::Primary, true));
    co_await navigator->open(dialog);
}

} // namespace dravik
