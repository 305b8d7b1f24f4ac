/*
 * Compares the client, store and generation copied at construction with those the state holds now,
 * as far as the mask of checks asks for it. The state is kept as a plain pointer and must outlive
 * every call of current().
 */
#include "core/state/session_guard.h"

#include "base/errors.h"
#include "core/state/app_state.h"

namespace dravik {

SessionGuard::SessionGuard(const AppState &state, int checks)
    : m_state(&state)
    , m_checks(checks)
    , m_api(state.api())
    , m_store(state.store())
    , m_generation(state.sessionGeneration())
{
}

bool SessionGuard::current() const
{
    // The guard owns the captured client, so its address can't be reused by a new one, and equal
    // pointers mean the same object.
    if ((m_checks & ApiCheck) && m_state->api() != m_api)
        return false;
    if ((m_checks & StoreCheck) && m_state->store() != m_store)
        return false;
    if ((m_checks & GenerationCheck) && m_state->sessionGeneration() != m_generation)
        return false;
    return true;
}

void SessionGuard::requireApi() const
{
    requireClient(m_api);
}

void SessionGuard::requireSession() const
{
    if (!hasSession())
        throwSignedOut();
}

void throwSignedOut()
{
    throw StateError("尚未登录");
}

std::shared_ptr<Api> requireClient(std::shared_ptr<Api> api)
{
    if (!api)
        throwSignedOut();
    return api;
}

std::shared_ptr<LocalStore> requireStore(std::shared_ptr<LocalStore> store)
{
    if (!store)
        throwSignedOut();
    return store;
}

} // namespace dravik
