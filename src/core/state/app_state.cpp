#include "core/state/app_state.h"

#include <algorithm>

namespace dravik {

namespace {

constexpr int kMaxUnreadCount = 9999;

int clampUnread(qint64 count)
{
    return int(std::clamp<qint64>(count, 0, kMaxUnreadCount));
}

} // namespace

AppState::AppState(Platform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
{
}

AppState::~AppState() = default;

QString AppState::userId() const
{
    return m_user ? m_user->id() : QString();
}

std::optional<MemberRecord> AppState::member(const QString &id) const
{
    if (m_user && id == m_user->id())
        return m_user;
    for (const auto &candidate : m_members) {
        if (candidate.id() == id)
            return candidate;
    }
    return std::nullopt;
}

bool AppState::isOrganizationAdmin() const
{
    return m_user && m_user->isHuman() && m_user->isAdmin();
}

qint64 AppState::totalUnread() const
{
    qint64 total = 0;
    for (auto count = m_unreadCounts.cbegin(); count != m_unreadCounts.cend(); ++count) {
        if (isConversationDeleted(count.key()) || isConversationHidden(count.key()))
            continue;
        total += clampUnread(count.value());
    }
    return total;
}

void AppState::rememberMessage(const MessageRecord &message)
{
    const auto conversationId = message.conversationId();
    if (isConversationDeleted(conversationId) || isConversationHidden(conversationId))
        return;
    const auto known = m_latestMessages.constFind(conversationId);
    if (known != m_latestMessages.cend() && known->seq() > message.seq())
        return;
    m_latestMessages.insert(conversationId, message);
}

void AppState::applyReadSeq(const QString &conversationId, qint64 seq)
{
    for (auto &conversation : m_conversations) {
        if (conversation.id() == conversationId) {
            conversation = conversation.withReadSeqAtLeast(seq);
            return;
        }
    }
}

void AppState::setUnreadCount(const QString &conversationId, qint64 count)
{
    m_unreadCounts.insert(conversationId, clampUnread(count));
}

void AppState::raiseAccessVersion(const QString &conversationId)
{
    m_conversationAccessVersions.insert(conversationId, conversationAccessVersion(conversationId) + 1);
}

void AppState::setConversations(QList<ConversationRecord> conversations)
{
    m_conversations = std::move(conversations);
}

void AppState::setMembers(QList<MemberRecord> members)
{
    m_members = std::move(members);
}

void AppState::setCalls(QList<CallRecord> calls)
{
    m_calls = std::move(calls);
}

void AppState::setIncomingCall(std::optional<CallRecord> call)
{
    m_incomingCall = std::move(call);
}

void AppState::setOrganizationShortcuts(QList<OrganizationRecord> shortcuts)
{
    m_organizationShortcuts = std::move(shortcuts);
}

void AppState::markConversationHidden(const QString &conversationId, const QString &title)
{
    m_hiddenConversations.insert(conversationId);
    m_hiddenTitles.insert(conversationId, title);
}

void AppState::unmarkConversationHidden(const QString &conversationId)
{
    m_hiddenConversations.remove(conversationId);
    m_hiddenTitles.remove(conversationId);
}

void AppState::markMemberDeleted(const QString &memberId)
{
    m_deletedMembers.insert(memberId);
}

} // namespace dravik
