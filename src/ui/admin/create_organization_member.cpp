/*
 * Runs the creation form, refreshes the state and then shows the one-time secrets in turn,
 * checking before each further step that the same user still manages the same organization.
 */
#include "ui/admin/create_organization_member.h"

#include "base/async.h"
#include "base/errors.h"
#include "core/state/app_state.h"
#include "ui/admin/one_time_dialogs.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"

namespace dravik {

Task<> createOrganizationMember(QWidget &context, AppState *state)
{
    Navigator *navigator = Navigator::of(&context);
    if (!state->isOrganizationAdmin() || !navigator || !state->api())
        co_return;
    const OrganizationScope scope(*state);
    const auto api = state->api();
    const QString userId = state->userId();
    const auto unchanged = [&] { return scope.canManage() && state->api() == api && state->userId() == userId; };

    // Shared with the form, which reports the new member through it rather than through the
    // dialog's result.
    const auto outcome = std::make_shared<std::optional<MemberCreation>>();
    co_await valueOr(navigator->open(new MemberCreationForm(*state, outcome)));
    std::optional<MemberCreation> creation = std::move(*outcome);
    // Moving from an optional leaves it engaged, so it is emptied explicitly; the form may still
    // hold the pointer.
    outcome->reset();
    if (!creation || !unchanged())
        co_return;

    // A failed refresh is reported but does not end the flow: the member exists by now, and their
    // sign-in information still has to be shown.
    std::exception_ptr refreshFailure;
    try {
        co_await state->refresh();
    } catch (...) {
        refreshFailure = std::current_exception();
    }
    if (refreshFailure)
        showError(context, "成员已创建，刷新列表失败：" + errorText(refreshFailure));
    if (!unchanged())
        co_return;
    if (creation->login) {
        co_await settled(navigator->open(new LoginInformationDialog(*state, *creation->login)));
        creation->login.reset();
    }
    // Checked anew because the user or the rights may have changed while the login dialog was
    // open.
    if (const auto credential = creation->reply.agentToken(); credential && unchanged())
        co_await settled(navigator->open(new CredentialDialog(*state, *credential)));
}

} // namespace dravik
