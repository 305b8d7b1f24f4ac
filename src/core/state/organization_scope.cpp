/*
 * Captures the service client, session generation and access revision at construction and compares
 * them with the live application state each time it is asked.
 */
#include "core/state/organization_scope.h"

#include "core/state/app_state.h"

namespace dravik {

OrganizationScope::OrganizationScope(const AppState &state)
    : m_state(&state)
    , m_api(state.api())
    , m_sessionGeneration(state.sessionGeneration())
    , m_accessRevision(state.accessRevision())
{
}

bool OrganizationScope::current() const
{
    const auto api = m_api.lock();
    // Testing the pointer first keeps an expired client from matching a signed-out state's null
    // one.
    return api && api == m_state->api() && m_state->sessionGeneration() == m_sessionGeneration &&
           !m_state->switchingOrganization();
}

bool OrganizationScope::canManage() const
{
    return current() && m_state->isOrganizationAdmin() && m_state->accessRevision() == m_accessRevision;
}

} // namespace dravik
