/*
 * Takes a snapshot of the session and later compares it with the live state; one difference is
 * enough to end the context.
 */
#include "ui/agents/secure_form_context.h"

#include "core/state/app_state.h"

namespace dravik {

SecureFormContext SecureFormContext::capture(AppState &state, const QString &conversationId, Hidden hidden)
{
    return {.state = &state,
            .api = state.api(),
            .generation = state.sessionGeneration(),
            .accessVersion = state.conversationAccessVersion(conversationId),
            .conversationId = conversationId,
            .hidden = hidden};
}

bool SecureFormContext::current() const
{
    if (!state || !api)
        return false;
    // Holding the old client keeps its address from being reused, so a new client cannot compare
    // equal by chance.
    return state->api() == api && state->sessionGeneration() == generation &&
           state->conversationAccessVersion(conversationId) == accessVersion &&
           !state->isConversationDeleted(conversationId) &&
           (hidden == Hidden::Allowed || !state->isConversationHidden(conversationId));
}

bool isHumanUser(const AppState &state)
{
    return state.user() && state.user()->isHuman();
}

} // namespace dravik
