/*
 * Carries out what a user does with conversations and keeps the small caches this needs: peers,
 * member lists, drafts, earlier-page flags and the active chat. Operations on the service or store
 * generally wait for it to succeed, check that the session is unchanged, and then alter the
 * application state and publish. Peer and member lookups go through keyed tables, so that a lookup
 * already entered for a conversation can be used by a second caller. Caches for one conversation
 * go through the forget methods, and reset() empties them at the end of a session.
 */
#include "core/state/conversation_operations.h"

#include "base/ids.h"
#include "base/time.h"
#include "core/api/api.h"
#include "core/history/history_files.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/session_guard.h"
#include "core/store/local_store.h"

#include <algorithm>

namespace dravik {
namespace {

const QString kDefaultTitle = "会话";
const QString kHiddenTitle = "已隐藏的会话";
const QString kSessionSeparator = " · ";

// Losing access to a conversation, or its being gone, shows as one of these.
bool meansNoAccess(int status)
{
    return status == 403 || status == 404;
}

} // namespace

ConversationOperations::ConversationOperations(AppState &state)
    : m_state(state)
    , m_mergedForwards(state)
{
}

// Loads the latest page, stores it and notes whether earlier messages exist. There are two waits,
// one for the service and one for the store, and the session is checked after each, so an old
// session cannot change the flags of a new one.
Task<> ConversationOperations::fetchNewest(QString conversationId)
{
    const auto session = m_state.guard();
    if (!session.hasSession() || m_state.isConversationDeleted(conversationId))
        co_return;
    QList<MessageRecord> page;
    bool hasMore = false;
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
    // clean-up runs after the handler has ended. The failure is rethrown in either case; the
    // session check decides just whether stored messages may be cleared.
    std::exception_ptr failure;
    try {
        const auto fetched = co_await session.api().messagePage(conversationId, MessagePageQuery{.backwards = true});
        page = toRecords<MessageRecord>(fetched.items);
        hasMore = fetched.hasMore;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure) {
        if (session.current())
            co_await clearAfterRefusal(conversationId, failure);
        std::rethrow_exception(failure);
    }
    if (!session.current() || m_state.isConversationDeleted(conversationId))
        co_return;

    co_await session.store().saveMessages(page);
    if (!session.current())
        co_return;
    m_earlierAvailable.insert(conversationId, hasMore);
    if (!page.isEmpty())
        m_state.rememberMessage(page.last());
}

// Rethrows the stored exception to learn its type. Stored messages are cleared for a 403 or 404
// alone; a lost connection or a server error leaves them readable offline.
Task<> ConversationOperations::clearAfterRefusal(QString conversationId, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &refusal) {
        if (!meansNoAccess(refusal.status()))
            co_return;
    } catch (const std::exception &) {
        co_return;
    }
    co_await m_state.store()->clearConversation(conversationId);
}

Task<QList<MessageRecord>> ConversationOperations::moreMessages(QString conversationId, qint64 beforeSeq)
{
    const auto session = m_state.guard();
    // Nothing precedes sequence 1, so a request with beforeSeq 1 or lower ends here without a
    // round trip, while 51 asks for the page before message 51. The flag is set to false so that a
    // caller reading it stops asking.
    if (!session.hasSession() || m_state.isConversationDeleted(conversationId) || beforeSeq <= 1) {
        m_earlierAvailable.insert(conversationId, false);
        co_return {};
    }
    const auto fetched = co_await session.api().messagePage(conversationId, MessagePageQuery{.beforeSeq = beforeSeq});
    if (!session.current() || m_state.isConversationDeleted(conversationId))
        co_return {};
    const auto page = toRecords<MessageRecord>(fetched.items);
    co_await session.store().saveMessages(page);
    if (!session.current())
        co_return {};
    m_earlierAvailable.insert(conversationId, fetched.hasMore);
    // QList::last() requires a list that is not empty, and a page without messages is a valid
    // answer.
    if (!page.isEmpty())
        m_state.rememberMessage(page.last());
    co_return page;
}

// A direct conversation is named after the peer, with the session's own title added if it is a
// session. Peer "Ann" and session title "Plan" give "Ann · Plan"; without a session title it is
// "Ann". If no name is known, the conversation's own title is used, and then the default.
QString ConversationOperations::conversationTitle(const ConversationRecord &conversation,
                                                  const std::optional<MemberRecord> &peer) const
{
    const auto ownTitle = conversation.title().value_or(QString());
    if (conversation.isDirect()) {
        auto known = peer;
        // The peer's id is sought in the argument, then the record, then the cache filled by
        // lookUpPeer() and startSession().
        auto peerId = peer ? peer->id() : conversation.peerId().value_or(QString());
        if (peerId.isEmpty())
            peerId = m_peers.value(conversation.id());
        if (!peerId.isEmpty()) {
            // The application's member record replaces the one passed in, so a caller holding an
            // older copy still gets the current name.
            if (const auto member = m_state.member(peerId))
                known = member;
        }
        const auto name = known ? known->displayName() : QString();
        const auto sessionTitle = conversation.isSession() ? ownTitle : QString();
        if (!name.isEmpty())
            return sessionTitle.isEmpty() ? name : name + kSessionSeparator + sessionTitle;
    }
    return ownTitle.isEmpty() ? kDefaultTitle : ownTitle;
}

Task<std::optional<MemberRecord>> ConversationOperations::conversationPeer(ConversationRecord conversation)
{
    const auto id = conversation.id();
    auto peerId = conversation.peerId().value_or(QString());
    if (peerId.isEmpty())
        peerId = m_peers.value(id);
    // With a known id the answer comes from the application's members alone and may be empty; the
    // service is not asked in that case.
    if (!peerId.isEmpty())
        co_return m_state.member(peerId);
    // An id already in m_peerLookups passes without this test. For a new lookup a client is
    // required, since lookUpPeer() calls through it without checking.
    if (!m_peerLookups.contains(id) && (!m_state.api() || m_state.isConversationDeleted(id)))
        co_return std::nullopt;
    // The lambda is not a coroutine itself; lookUpPeer() takes the id by value, so the coroutine
    // does not depend on the lambda's captures.
    co_return co_await m_peerLookups.run(id, [this, id] { return lookUpPeer(id); });
}

Task<std::optional<MemberRecord>> ConversationOperations::lookUpPeer(QString conversationId)
{
    const auto client = m_state.api();
    const auto userId = m_state.userId();
    const auto listed = co_await client->list<MemberRecord>(ApiPath("conversations") / conversationId / "members");
    if (m_state.api() != client || m_state.userId() != userId || m_state.isConversationDeleted(conversationId))
        co_return std::nullopt;
    // In a direct conversation the first member who is not the signed-in user is the peer. A list
    // holding just the user gives no peer, and nothing is cached, so a later call can ask again.
    const auto peer = std::find_if(listed.cbegin(), listed.cend(), [&](const auto &m) { return m.id() != userId; });
    if (peer == listed.cend() || m_state.isMemberDeleted(peer->id()))
        co_return std::nullopt;
    m_peers.insert(conversationId, peer->id());
    m_state.publish();
    // The application's own record is preferred; the fetched one serves when the member is not
    // known there yet.
    co_return m_state.member(peer->id()).value_or(*peer);
}

Task<QList<MemberRecord>> ConversationOperations::conversationMembers(QString conversationId)
{
    // Presence in the cache decides, not content, so a cached empty list is also an answer and
    // causes no request.
    if (const auto cached = m_memberLists.constFind(conversationId); cached != m_memberLists.cend())
        co_return *cached;
    if (!m_memberListLoads.contains(conversationId) &&
        (!m_state.api() || m_state.isConversationDeleted(conversationId)))
        co_return {};
    co_return co_await m_memberListLoads.run(conversationId,
                                             [this, conversationId] { return fetchMembers(conversationId); });
}

Task<QList<MemberRecord>> ConversationOperations::fetchMembers(QString conversationId)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    const auto listed =
        co_await session.api().list<MemberRecord>(ApiPath("conversations") / conversationId / "members");
    // Returning before the insert keeps members of a former session out of the cache. The caller
    // gets an empty list that is not remembered.
    if (!session.current())
        co_return {};
    QList<MemberRecord> kept;
    for (const auto &member : listed) {
        if (!m_state.isMemberDeleted(member.id()))
            kept.append(member);
    }
    m_memberLists.insert(conversationId, kept);
    co_return kept;
}

// Hides on this device through the store, without a request to the service. If the store throws,
// the conversation stays visible because the state is changed afterwards.
Task<> ConversationOperations::hideConversation(QString conversationId)
{
    const auto session = m_state.guard(SessionGuard::StoreCheck | SessionGuard::GenerationCheck);
    if (!session.storePointer() || m_state.isConversationDeleted(conversationId))
        co_return;
    const auto record = listed(conversationId);
    // The title must be worked out before the record and the cached peer are removed below. It is
    // what hiddenConversationTitle() shows later.
    const auto title = record ? conversationTitle(*record) : QString();
    co_await session.store().hideConversation(conversationId);
    if (!session.current())
        co_return;
    m_state.markConversationHidden(conversationId, title);
    m_drafts.remove(conversationId);
    m_peers.remove(conversationId);
    m_peerLookups.remove(conversationId);
    m_state.dropConversation(conversationId);
    m_state.publish();
}

Task<> ConversationOperations::unhideConversation(QString conversationId)
{
    const auto session = m_state.guard(SessionGuard::StoreCheck | SessionGuard::GenerationCheck);
    if (!session.storePointer() || !m_state.isConversationHidden(conversationId))
        co_return;
    co_await session.store().unhideConversation(conversationId);
    if (!session.current())
        co_return;
    m_state.unmarkConversationHidden(conversationId);
    // Hiding removed the record from the list, so lifting the mark does not put it back by itself.
    // The outcome of the refresh is ignored: the conversation is already unhidden in the store.
    co_await settled(m_state.refresh());
    if (session.current())
        m_state.publish();
}

QStringList ConversationOperations::hiddenConversationIds() const
{
    auto ids = m_state.hiddenConversations().values();
    // The order of a QSet is unspecified, so sorting gives the same sequence from one call to the
    // next.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString ConversationOperations::hiddenConversationTitle(const QString &conversationId) const
{
    const auto title = m_state.hiddenTitles().value(conversationId);
    // The title is empty if the conversation was not in the list when it was hidden.
    return title.isEmpty() ? kHiddenTitle : title;
}

// Removes the signed-in user from the members on the service, then forgets the conversation
// locally. A refused request throws and leaves the local state as it was.
Task<> ConversationOperations::leaveConversation(QString conversationId)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    session.requireApi();
    co_await session.api().request("DELETE", ApiPath("conversations") / conversationId / "members" / m_state.userId());
    if (!session.current())
        co_return;
    m_state.invalidateGroupAvatarSilently(conversationId);
    // Makes work begun under the old membership recognisable, for example
    // openNotificationConversation(), which compares the version from before its request with the
    // one after it.
    m_state.raiseAccessVersion(conversationId);
    m_peers.remove(conversationId);
    m_peerLookups.remove(conversationId);
    m_state.dropConversation(conversationId);
    m_state.publish();
}

Task<> ConversationOperations::renameConversation(QString conversationId, QString title)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    session.requireApi();
    const ConversationRecord renamed(co_await session.api().request("PATCH", ApiPath("conversations") / conversationId,
                                                                    OrderedJson{{"title", title.trimmed()}}));
    if (!session.current() || m_state.isConversationDeleted(conversationId))
        co_return;
    auto conversations = m_state.conversations();
    for (auto &conversation : conversations) {
        // The record from the service replaces the listed one, so the title shown is the one it
        // accepted. The list is read after the request, which keeps changes made during the wait.
        if (conversation.id() == conversationId)
            conversation = renamed;
    }
    m_state.setConversations(conversations);
    m_state.publish();
}

Task<ConversationRecord> ConversationOperations::startSession(QString peerId, QString title)
{
    const auto session = m_state.guard(SessionGuard::ApiCheck | SessionGuard::GenerationCheck);
    session.requireApi();
    OrderedJson body{{"kind", "direct"}, {"member_ids", QStringList{peerId}}, {"new_session", true}};
    // A title of spaces alone is left out of the request instead of being sent as an empty string.
    if (const auto trimmed = title.trimmed(); !trimmed.isEmpty())
        body.set("title", trimmed);
    const ConversationRecord created(co_await session.api().request("POST", ApiPath("conversations"), body));
    // The caller expects a conversation, so a changed session is reported as an error here, where
    // leaving or renaming simply returns.
    if (!session.current())
        throw StateError("组织已切换，请重新打开会话");

    m_peers.insert(created.id(), peerId);
    // The conversation may have entered the list while the request was waiting; adding it again
    // would show it twice.
    if (!listed(created.id())) {
        auto conversations = m_state.conversations();
        conversations.prepend(created);
        m_state.setConversations(conversations);
    }
    m_state.publish();
    co_return created;
}

// Forwards one message, uploading its file again if the service's original has expired. Without a
// stored source the service gets just the message id. With one, the stored body goes along, and a
// new attachment id is added if an upload was needed.
Task<QJsonObject> ConversationOperations::forwardMessage(QString targetConversationId, QString messageId)
{
    const auto client = m_state.api();
    if (!client)
        throw StateError("当前未登录");
    const auto files = m_state.historyFiles();
    // The stored copy is the source only where this device keeps history: with it, an original that the service no
    // longer holds is uploaded again from the archive.
    std::optional<MessageRecord> source;
    if (m_state.deviceHistory() && m_state.store())
        source = co_await m_state.store()->message(messageId);

    std::optional<QString> attachment;
    const auto body = source ? source->body() : MessageBody();
    if (const auto fileId = json::text(body.json().value("file_id")); fileId && files) {
        // A missing version becomes 0, which skips the expiry query, and the forward goes out
        // without a new upload.
        const qint64 version = json::truncated(body.json().value("file_version")).value_or(0);
        const bool expired = version > 0 && (co_await files->metadata(*fileId, version, "original")).expired();
        if (expired) {
            const auto copy = files->cached(*fileId, version, "original");
            if (!copy)
                throw StateError("服务器原件已过期，请先从其他设备同步原件");
            // The metadata query may have suspended, so the client is compared before a file is
            // uploaded. The same test further down covers the upload and the store read.
            if (m_state.api() != client)
                throw StateError("组织已切换");
            const auto kind = source->kind();
            UploadFields fields;
            if (kind == "image" || kind == "video")
                fields.mediaKind = kind;
            const auto uploaded = co_await client->upload(*copy, targetConversationId, fields);
            attachment = json::text(uploaded.value("id"));
        }
    }
    if (m_state.api() != client)
        throw StateError("组织已切换");

    OrderedJson request{{"message_id", messageId}, {"client_message_id", newUuid()}};
    // Sent just for a message found in the store; otherwise `body` is merely a default value.
    if (source)
        request.set("source_body", body.json());
    request.setIfPresent("attachment_file_id", attachment);
    co_return co_await client->request("POST", ApiPath("conversations") / targetConversationId / "forward", request);
}

Task<QJsonObject> ConversationOperations::forwardMerged(QString sourceConversationId, QString targetConversationId,
                                                        QList<MessageRecord> messages)
{
    return m_mergedForwards.forwardMerged(std::move(sourceConversationId), std::move(targetConversationId),
                                          std::move(messages));
}

QList<ConversationRecord> ConversationOperations::recentConversations() const
{
    // Each conversation's time is read once: parsing it inside the comparison costs more than the whole sort.
    struct Ranked {
        qint64 activity;
        QString id;
        // Points into the application's list, which is sound because nothing in this method
        // suspends or changes that list before the records are copied out.
        const ConversationRecord *conversation;
    };
    QList<Ranked> ranked;
    ranked.reserve(m_state.conversations().size());
    for (const auto &conversation : m_state.conversations()) {
        if (!m_state.isConversationHidden(conversation.id()))
            ranked.append({activity(conversation).toMSecsSinceEpoch(), conversation.id(), &conversation});
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked &left, const Ranked &right) {
        // Newest first, with the id deciding between equal times because std::sort does not keep
        // the order of equals. Activity 200 for "b", 200 for "a" and 300 for "c" gives c, a, b.
        if (left.activity != right.activity)
            return left.activity > right.activity;
        return left.id < right.id;
    });

    QList<ConversationRecord> recent;
    recent.reserve(ranked.size());
    for (const auto &entry : ranked)
        recent.append(*entry.conversation);
    return recent;
}

QDateTime ConversationOperations::activity(const ConversationRecord &conversation) const
{
    static const QDateTime kEpoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const auto latest = m_state.latestMessages().constFind(conversation.id());
    const auto time = latest != m_state.latestMessages().cend() ? latest->createdAt() : conversation.createdAt();
    // A conversation without a valid time counts as 1970 and sorts last. If a latest message
    // exists its time decides alone; the creation time is not tried after it.
    return time && time->isValid() ? *time : kEpoch;
}

void ConversationOperations::setActiveConversation(const QString &conversationId, const QObject *chat)
{
    if (m_state.isConversationDeleted(conversationId))
        return;
    // Both parts are compared: the same conversation shown by another chat object must still
    // change the owner, or clearActiveConversation() would refuse the new chat.
    if (conversationId == m_activeConversationId && chat == m_activeChat)
        return;
    m_activeConversationId = conversationId;
    m_activeChat = chat;
    m_state.callTracker().updateNotificationContext();
    m_state.callTracker().syncNotificationState();
}

void ConversationOperations::clearActiveConversation(const QObject *chat)
{
    // A chat may clear just what it set itself. If chat B becomes active before chat A closes, A's
    // late call is ignored and B stays active. Null is refused separately since it would equal the
    // empty m_activeChat.
    if (!chat || chat != m_activeChat)
        return;
    m_activeConversationId.clear();
    m_activeChat = nullptr;
    m_state.callTracker().updateNotificationContext();
    m_state.callTracker().syncNotificationState();
}

void ConversationOperations::setDraft(const QString &conversationId, const QString &text, bool secret)
{
    // Empty text deletes the entry, whatever `secret` says, so a stored draft has text.
    if (text.isEmpty())
        m_drafts.remove(conversationId);
    else
        m_drafts.insert(conversationId, {text, secret});
}

// Drops what can be looked up or fetched again. A draft is left in place, as is the member list,
// which has its own methods below.
void ConversationOperations::forget(const QString &conversationId)
{
    m_peers.remove(conversationId);
    m_peerLookups.remove(conversationId);
    m_earlierAvailable.remove(conversationId);
}

void ConversationOperations::forgetMemberList(const QString &conversationId)
{
    m_memberLists.remove(conversationId);
    // The load entry goes along with the list, so conversationMembers() finds neither and asks the
    // service again.
    m_memberListLoads.remove(conversationId);
}

void ConversationOperations::forgetAllMemberLists()
{
    m_memberLists.clear();
    m_memberListLoads.clear();
}

void ConversationOperations::restorePeers(const QHash<QString, QString> &peers)
{
    // QHash::insert() merges: entries already present stay, except where the same conversation id
    // is given, whose peer is then replaced.
    m_peers.insert(peers);
}

void ConversationOperations::reset()
{
    m_earlierAvailable.clear();
    m_peers.clear();
    m_peerLookups.clear();
    forgetAllMemberLists();
    m_drafts.clear();
    m_activeConversationId.clear();
    m_activeChat = nullptr;
    // Forwards belong to the session, not to the chat that started them: closing a chat keeps the archive.
    m_mergedForwards.reset();
}

// Returns a copy, so the result stays valid when the list is replaced, for instance after a wait.
std::optional<ConversationRecord> ConversationOperations::listed(const QString &conversationId) const
{
    for (const auto &conversation : m_state.conversations()) {
        if (conversation.id() == conversationId)
            return conversation;
    }
    return std::nullopt;
}

} // namespace dravik
