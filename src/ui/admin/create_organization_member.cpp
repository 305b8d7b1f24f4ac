#include "ui/admin/create_organization_member.h"

#include "core/state/app_state.h"
#include "ui/kit/dialog.h"
#include "ui/kit/navigator.h"

namespace dravik {

Task<> createOrganizationMember(QWidget &context, AppState *state)
{
    Navigator *navigator = Navigator::of(&context);
    if (!state->isOrganizationAdmin() || !navigator)
        co_return;
    auto *dialog = new Dialog("添加真人同事");
    dialog->setObjectName("create-member-dialog");
    dialog->setText("直接添加成员的功能即将上线。");
    dialog->setInitialFocus(dialog->addButton("知道了", Button::Kind::Primary, true));
    co_await navigator->open(dialog);
}

} // namespace dravik
