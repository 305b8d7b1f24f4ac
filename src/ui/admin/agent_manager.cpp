/*
 * Asks for a manager, then writes the choice through the directory, provided the session is still
 * the one in which the question was asked.
 */
#include "ui/admin/agent_manager.h"

#include "core/state/app_state.h"
#include "core/state/directory.h"
#include "ui/admin/choice_dialog.h"
#include "ui/kit/notice_bar.h"

namespace dravik {

Task<> chooseAgentManager(QWidget &context, AppState *state, MemberRecord member)
{
    if (!state->isOrganizationAdmin())
        co_return;
    const auto api = state->api();
    const auto generation = state->sessionGeneration();
    const auto chosen =
        co_await chooseOne(context, "设置 " + member.displayName() + " 的领导", managerChoices(state->members()));
    // The dialog may stay open for long, so rights, connection and session are compared again
    // before writing. An empty id is a real choice here; only a missing value means dismissal.
    if (!chosen || !state->isOrganizationAdmin() || state->api() != api || state->sessionGeneration() != generation)
        co_return;
    std::exception_ptr failure;
    try {
        co_await state->directory().setAgentManager(member.id(), *chosen);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        showError(context, failure);
    else
        showError(context, QString("员工领导已更新"));
}

} // namespace dravik
