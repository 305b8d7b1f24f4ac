/*
 * Holds the lists and local marks of the running session and applies changes to them, coming from
 * event batches and from the collaborators' calls. A batch enters at onPersistedEvents, which
 * changes the lists, then handles messages and calls, publishes once and starts a refresh or
 * leaves it for the end of the catch-up. Marks of deleted conversations and members outlast the
 * records themselves and keep late messages and updates from bringing them back. The plain setters
 * change fields without publishing, so their caller must do it.
 */
#include "core/state/app_state.h"

#include "core/api/api.h"
#include "core/avatars/avatar_cache.h"
#include "core/media/attachment_downloads.h"
#include "core/state/account_caches.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "core/state/directory.h"
#include "core/state/outbox.h"
#include "core/state/read_state.h"
#include "core/sync/event_sync.h"

#include <algorithm>

namespace dravik {

namespace {

constexpr int kMaxUnreadCount = 9999;
constexpr Duration kAvatarRefreshInterval = 5s;

// Clamps in 64 bits before narrowing to int, so a huge count can't wrap: 12000 gives 9999 and -3
// gives 0.
int clampUnread(qint64 count)
{
    return int(std::clamp<qint64>(count, 0, kMaxUnreadCount));
}

} // namespace

// The collaborators receive *this while fields declared after them, such as m_user and m_members,
// are not built yet, so their constructors may keep the reference but must not read that state.
// The folders are taken from m_platform, which is declared first, because the parameter has been
// moved from by then.
AppState::AppState(Platform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_apiFactory([](const QString &server) { return std::make_shared<Api>(server); })
    , m_caches(std::make_unique<AccountCaches>(m_platform.secureStorage, m_platform.folders.databases()))
    , m_avatars(std::make_unique<AvatarCache>([folders = m_platform.folders] { return folders.applicationSupport; }))
    , m_outbox(std::make_unique<Outbox>(*this))
    , m_reads(std::make_unique<ReadState>(*this))
    , m_conversationOperations(std::make_unique<ConversationOperations>(*this))
    , m_directory(std::make_unique<Directory>(*this))
    , m_callTracker(std::make_unique<CallTracker>(*this))
    , m_attachments(std::make_unique<AttachmentDownloads>(*this))
{
    m_avatars->setOnNotFound([this](const QString &memberId) { avatarNotFound(memberId); });
    // Passed as a function because m_historyFiles is still null here and is set later; each call
    // sees the archive of that moment.
    m_attachments->setArchive([this] { return m_historyFiles; });
}

// Defined here, where the collaborators' types are complete, as their unique_ptr members need for
// deletion.
AppState::~AppState() = default;

Outbox &AppState::outbox() const
{
    return *m_outbox;
}

ReadState &AppState::reads() const
{
    return *m_reads;
}

ConversationOperations &AppState::conversationOperations() const
{
    return *m_conversationOperations;
}

Directory &AppState::directory() const
{
    return *m_directory;
}

CallTracker &AppState::callTracker() const
{
    return *m_callTracker;
}

AvatarCache &AppState::avatars() const
{
    return *m_avatars;
}

AttachmentDownloads &AppState::attachments() const
{
    return *m_attachments;
}

QString AppState::userId() const
{
    return m_user ? m_user->id() : QString();
}

// The signed-in user's own record wins over the entry in the members' list, and is found even when
// the list lacks it.
std::optional<MemberRecord> AppState::member(const QString &id) const
{
    if (m_user && id == m_user->id())
        return m_user;
    if (const auto *found = m_members.find(id))
        return *found;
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
    // An equal seq replaces the known message, so a newer copy of the same message gets in: with 7
    // known, 7 is taken and 6 is ignored.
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

// An id without an entry counts as version 0, so its first raise stores 1.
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
    m_members.assign(std::move(members));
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

// Calls, tasks and the deleted mark are left alone, unlike in removeConversation, so the
// conversation can be listed again later.
void AppState::dropConversation(const QString &conversationId)
{
    m_conversations.removeIf(
        [&](const ConversationRecord &conversation) { return conversation.id() == conversationId; });
    m_latestMessages.remove(conversationId);
    m_unreadCounts.remove(conversationId);
}

void AppState::updateMember(const MemberRecord &record)
{
    const auto id = record.id();
    if (isMemberDeleted(id))
        return;
    // Read before the put below, which would otherwise make the old avatar equal to the new one.
    // An unknown member counts as having no avatar.
    const auto known = member(id);
    const auto knownAvatar = known ? known->avatarId() : std::nullopt;
    if (record.avatarId() != knownAvatar) {
        invalidateAvatar(id);
        invalidateAllGroupAvatars();
    }
    if (m_user && id == m_user->id()) {
        // Only a changed role or kind raises the access revision; a new name, for instance,
        // doesn't.
        if (record.role() != m_user->role() || record.kind() != m_user->kind())
            ++m_accessRevision;
        m_user = record;
    }
    // In its place: a changed member keeps its position in every list that shows the members in order.
    m_members.put(record);
    ++m_memberRevision;
}

void AppState::removeConversation(const QString &conversationId)
{
    callTracker().forgetConversation(conversationId);
    conversationOperations().forget(conversationId);
    invalidateGroupAvatarSilently(conversationId);
    // Marked before the calls are ended and the lists are cleared, so that from here on
    // rememberMessage refuses messages of this conversation.
    m_deletedConversations.insert(conversationId);
    // Each call is reported as ended while it is still listed; the removal from m_calls follows
    // below.
    for (const auto &call : std::as_const(m_calls)) {
        if (call.conversationId() == conversationId)
            callTracker().terminalCall(call.withState("ended"));
    }
    if (m_incomingCall && m_incomingCall->conversationId() == conversationId)
        callTracker().terminalCall(m_incomingCall->withState("ended"));
    m_conversations.removeIf([&](const ConversationRecord &item) { return item.id() == conversationId; });
    m_calls.removeIf([&](const CallRecord &call) { return call.conversationId() == conversationId; });
    m_tasks.removeIf(
        [&](const TaskRecord &task) { return task.conversationId().value_or(QString()) == conversationId; });
    m_latestMessages.remove(conversationId);
    m_unreadCounts.remove(conversationId);
    reads().forget(conversationId);
    // Tested again, because the call tracker has run in between and the incoming call may have
    // changed.
    if (m_incomingCall && m_incomingCall->conversationId() == conversationId)
        m_incomingCall.reset();
}

void AppState::invalidateAllGroupAvatars()
{
    conversationOperations().forgetAllMemberLists();
    ++m_groupAvatarRevision;
}

// Forgets one member list, but the revision is shared by all groups, so it rises for every one of
// them.
void AppState::invalidateGroupAvatarSilently(const QString &conversationId)
{
    conversationOperations().forgetMemberList(conversationId);
    ++m_groupAvatarRevision;
}

void AppState::invalidateGroupAvatar(const QString &conversationId)
{
    invalidateGroupAvatarSilently(conversationId);
    publish();
}

void AppState::onPersistedEvents(const QList<EventRecord> &events)
{
    // List events of the whole batch go first. If a message of c1 is followed by the deletion of
    // c1, the second pass already finds the mark and doesn't remember the message.
    for (const auto &event : events)
        applyListEvent(event);
    for (const auto &event : events)
        applyMessageEvent(event);
    settled(callTracker().syncNotificationState());
    callTracker().onEvents(events);
    publish();
    // The pages of one catch-up are followed by one refresh, after the last of them, not by one each.
    m_refreshAfterCatchUp = m_sync && m_sync->morePagesFollow();
    if (!m_refreshAfterCatchUp)
        refreshAfterEvents();
}

void AppState::applyMessageEvent(const EventRecord &event)
{
    if (event.carriesMessage()) {
        rememberMessage(event.message());
        return;
    }
    if (event.type() != "call.updated")
        return;
    const auto call = event.call();
    const bool deleted = isConversationDeleted(call.conversationId());
    // Every state but these two is treated as the end of the call. In a deleted conversation even
    // a ringing call is passed on as ended.
    if (!deleted && (call.state() == "ringing" || call.state() == "accepted")) {
        settled(callTracker().incoming(call.id()));
        return;
    }
    callTracker().terminalCall(deleted ? call.withState("ended") : call);
}

void AppState::applyListEvent(const EventRecord &event)
{
    const auto type = event.type();
    if (type == "conversation.deleted") {
        removeConversation(event.dataId());
    } else if (type == "conversation.updated") {
        const auto conversation = event.conversation();
        const auto id = conversation.id();
        if (id.isEmpty())
            return;
        invalidateGroupAvatarSilently(id);
        if (conversation.removed()) {
            // Raised before the drop: a refresh captures the access versions when it begins, and
            // this one marks that access changed since.
            raiseAccessVersion(id);
            dropConversation(id);
        }
    } else if (type == "member.deleted") {
        const auto id = event.dataId();
        // The mark makes updateMember ignore a late update, which would put the member back in the
        // list.
        m_deletedMembers.insert(id);
        m_members.remove(id);
        invalidateAvatar(id);
        invalidateAllGroupAvatars();
        ++m_memberRevision;
    } else if (type == "member.updated") {
        updateMember(event.member());
        // Done for each member update, while updateMember does it only for a changed avatar.
        invalidateAllGroupAvatars();
    } else if (type == "department.updated") {
        settled(loadDepartments());
    }
}

Task<> AppState::refreshAfterEvents()
{
    // Taken before the wait, so a refresh that ends after its session was replaced publishes
    // nothing.
    const auto session = guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    if (co_await settled(refresh()) && session.current())
        publish();
}

void AppState::avatarNotFound(const QString &memberId)
{
    if (!m_api || !m_user || m_switchingOrganization)
        return;
    const auto last = m_avatarRefreshTimes.constFind(memberId);
    // After a refresh at 0 s, a request for the same member at 3 s is dropped and one at 5 s goes
    // through. Other members have their own times.
    if (last != m_avatarRefreshTimes.cend() && uptime() - *last < kAvatarRefreshInterval)
        return;
    // Noted before the refresh starts, so one that fails also holds back the next.
    m_avatarRefreshTimes.insert(memberId, uptime());
    settled(refresh());
}

void AppState::invalidateAvatar(const QString &memberId)
{
    m_avatars->invalidate(memberId);
}

} // namespace dravik
