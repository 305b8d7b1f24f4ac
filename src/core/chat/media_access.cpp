/*
 * The constructor copies the client, user id, session generation and access version out of the
 * state, and stillHolds() compares them with the live state again. current() turns the first
 * mismatch into the lasting mark, and check() turns the mark into an exception.
 */
#include "core/chat/media_access.h"

#include "base/errors.h"
#include "core/state/app_state.h"

#include <algorithm>

namespace dravik {

// Members are initialized in the order of their declaration, and the access version is looked up
// by m_conversationId because the parameter has been moved from by then.
MediaAccess::MediaAccess(const AppState &state, QString conversationId)
    : m_state(&state)
    , m_api(state.api())
    , m_userId(state.userId())
    , m_conversationId(std::move(conversationId))
    , m_sessionGeneration(state.sessionGeneration())
    , m_accessVersion(state.conversationAccessVersion(m_conversationId))
    , m_stale(std::make_shared<bool>(false))
{
    *m_stale = !state.signedIn() || !stillHolds();
}

bool MediaAccess::current() const
{
    if (*m_stale)
        return false;
    if (!stillHolds())
        *m_stale = true;
    return !*m_stale;
}

void MediaAccess::check() const
{
    if (!current())
        throw StateError(kUnavailableText);
}

bool MediaAccess::stillHolds() const
{
    const AppState &state = *m_state;
    // A client that is gone fails on its own, as otherwise it would equal a state that has no
    // client either.
    const auto api = m_api.lock();
    if (!api || state.api() != api || state.userId() != m_userId || state.sessionGeneration() != m_sessionGeneration)
        return false;
    if (state.conversationAccessVersion(m_conversationId) != m_accessVersion)
        return false;
    if (state.isConversationDeleted(m_conversationId) || state.isConversationHidden(m_conversationId))
        return false;
    const auto &conversations = state.conversations();
    return std::ranges::any_of(conversations, [&](const auto &record) { return record.id() == m_conversationId; });
}

} // namespace dravik
