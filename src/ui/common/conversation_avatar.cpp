/*
 * Resolves the other party of a conversation and hands it to a PersonAvatar that fills the widget.
 * Construction, or a changed conversation or client in setConversation, goes through startLookup,
 * which puts up a title at once and then runs the lookUp coroutine. Its answer is kept in m_peer,
 * from which later titles are made.
 */
#include "ui/common/conversation_avatar.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/common/person_avatar.h"

#include <QVBoxLayout>

namespace dravik {

ConversationAvatar::ConversationAvatar(AppState &state, ConversationRecord conversation, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_conversation(std::move(conversation))
    , m_avatar(new PersonAvatar(state, std::nullopt, {.size = kSize}, this))
{
    setFixedSize(kSize, kSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_avatar);
    startLookup();
}

void ConversationAvatar::setConversation(ConversationRecord conversation)
{
    // An expired client and no client both lock to null, so the pointers alone can't tell them
    // apart. If the last lookup had a client that is gone and the state now has none, null equals
    // null, but m_hadApi is true against false and the lookup runs again.
    const bool sameApi = m_api.lock() == m_state.api() && m_hadApi == (m_state.api() != nullptr);
    const bool same =
        sameApi && conversation.id() == m_conversation.id() && conversation.peerId() == m_conversation.peerId();
    m_conversation = std::move(conversation);
    if (!same) {
        startLookup();
        return;
    }
    // A renamed conversation shows its new title's character at once.
    m_avatar->setMember(m_avatar->member(), m_state.conversationOperations().conversationTitle(m_conversation, m_peer));
}

void ConversationAvatar::startLookup()
{
    m_api = m_state.api();
    m_hadApi = m_state.api() != nullptr;
    const quint64 lookup = ++m_lookup;
    // While the lookup runs, the title of the last known peer stands in.
    m_avatar->setMember(std::nullopt, m_state.conversationOperations().conversationTitle(m_conversation, m_peer));
    lookUp(m_conversation, lookup);
}

Task<> ConversationAvatar::lookUp(ConversationRecord conversation, quint64 lookup)
{
    std::optional<MemberRecord> peer;
    try {
        peer = co_await m_state.conversationOperations().conversationPeer(conversation);
    } catch (const std::exception &) {
        // The title's first character stays.
    }
    // A newer startLookup has raised m_lookup during the wait, so this answer may belong to an
    // earlier conversation and is dropped.
    if (lookup != m_lookup)
        co_return;
    // After a failed lookup this empties m_peer too.
    m_peer = peer;
    m_avatar->setMember(peer, m_state.conversationOperations().conversationTitle(conversation, peer));
}

} // namespace dravik
