/*
 * Keeps conversations with their members, messages and read marks in memory, and writes an event
 * to the log of each member concerned whenever one of the routes' actions changes something they
 * see. Requests enter through methods that take a caller and check membership first, while the
 * seeding methods add or adjust conversations silently. Messages are only appended, and their seq
 * is their position counted from 1, which read marks, pages and receipts build on. What a viewer
 * gets is filtered by visibleMessages, because a message may be kept for its sender alone. m_order
 * holds the ids in order of creation for lists and searches.
 */
#include "support/service/conversations.h"

#include "base/clock.h"
#include "base/ids.h"
#include "base/time.h"
#include "support/service/domain_refusal.h"

#include <QJsonArray>

#include <algorithm>

namespace dravik::standin {

namespace {

// The separator keeps different pairs apart: "a" with "bc" and "ab" with "c" would otherwise both
// give "abc". It relies on ids that hold no line break.
QString sentKey(const QString &senderId, const QString &clientMessageId)
{
    return senderId + QChar('\n') + clientMessageId;
}

// Keeps the key in the record with a JSON null, instead of an empty string, when there is no text.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

Conversations::Conversations(Directory &directory, EventLog &events)
    : m_directory(directory)
    , m_events(events)
{
}

// Conversations and messages share m_lastId, so on a fresh object "conv-1" may be followed by
// "msg-2". An id passed in must be new, since m_order would otherwise list it twice. Nobody is
// told; open() does that itself.
QString Conversations::add(Conversation conversation, QString id)
{
    if (id.isEmpty())
        id = "conv-" + QString::number(++m_lastId);
    conversation.createdAt = formatTime(now());
    m_conversations.insert(id, conversation);
    m_order.append(id);
    return id;
}

QString Conversations::addDirect(const QString &memberId, const QString &peerId, QString id)
{
    Conversation conversation;
    conversation.organizationId = m_directory.organizationOf(memberId);
    conversation.kind = "direct";
    conversation.ownerId = memberId;
    conversation.memberIds = {memberId, peerId};
    return add(std::move(conversation), std::move(id));
}

// The owner comes first and repeated names are dropped: owner a with members b, a, b gives a, b.
QString Conversations::addGroup(const QString &ownerId, const QString &title, const QStringList &memberIds, QString id)
{
    Conversation conversation;
    conversation.organizationId = m_directory.organizationOf(ownerId);
    conversation.kind = "group";
    conversation.ownerId = ownerId;
    conversation.title = title;
    conversation.memberIds = {ownerId};
    for (const auto &memberId : memberIds) {
        if (!conversation.memberIds.contains(memberId))
            conversation.memberIds.append(memberId);
    }
    return add(std::move(conversation), std::move(id));
}

// Applies to messages posted from now on; those already stored keep their own audience. The
// conversation must exist, because operator[] would otherwise create an entry that m_order does
// not know.
void Conversations::setKeptForSenderOnly(const QString &conversationId, bool kept)
{
    m_conversations[conversationId].keptForSenderOnly = kept;
}

// The text is stored as it is, so it should have the form that formatTime gives.
void Conversations::setCreatedAt(const QString &conversationId, const QString &time)
{
    m_conversations[conversationId].createdAt = time;
}

// Opens a conversation or finds the one that exists. All members are checked before anything is
// created, so a refusal leaves no trace; the caller may not name themselves.
QJsonObject Conversations::open(const QString &callerId, const QString &kind, const QStringList &memberIds,
                                const std::optional<QString> &title, bool newSession)
{
    const auto organizationId = m_directory.organizationOf(callerId);
    for (const auto &memberId : memberIds) {
        if (memberId == callerId || m_directory.organizationOf(memberId) != organizationId)
            throw DomainRefusal::badRequest("成员无效");
    }
    QString id;
    if (kind == "direct") {
        if (memberIds.size() != 1)
            throw DomainRefusal::badRequest("单聊需要一位成员");
        const auto &peerId = memberIds.first();
        for (const auto &existing : m_order) {
            const auto &conversation = m_conversations[existing];
            // Two people share one plain direct conversation, and asking again returns it
            // unchanged, ignoring the title and telling nobody. Sessions are passed over here, and
            // a request for a new session matches nothing, so it creates another conversation
            // beside the existing ones.
            if (!newSession && conversation.kind == "direct" && !conversation.session &&
                conversation.memberIds.contains(callerId) && conversation.memberIds.contains(peerId))
                return record(existing, callerId);
        }
        id = addDirect(callerId, peerId);
        m_conversations[id].session = newSession;
        m_conversations[id].title = title;
    } else if (kind == "group") {
        if (memberIds.isEmpty())
            throw DomainRefusal::badRequest("群聊需要成员");
        id = addGroup(callerId, title.value_or(QString()), memberIds);
        // addGroup stores a string even when no title was given. Assigning the optional again
        // keeps "no title" as null in the record, not as "".
        m_conversations[id].title = title;
    } else {
        throw DomainRefusal::badRequest("会话类型无效");
    }
    // Sent only after title and session are set, because the event carries the whole record.
    tellMembers(id);
    return record(id, callerId);
}

// Stores a message, logs it for its audience and returns the sender's reply. Without a client id a
// fresh one is made, so such a post is not recognized as a repeat.
QJsonObject Conversations::post(const QString &conversationId, const QString &senderId, const QString &kind,
                                const QJsonObject &body, QString clientMessageId, const QJsonObject &extra)
{
    requireMember(conversationId, senderId);
    if (clientMessageId.isEmpty())
        clientMessageId = newUuid();
    const auto key = sentKey(senderId, clientMessageId);
    // A retry gets the first reply again, with no second message or event, even if its body
    // differs. The key does not hold the conversation, so a sender needs a new client id for each
    // message across all conversations.
    if (const auto first = m_sent.find(key); first != m_sent.end())
        return *first;

    auto &conversation = m_conversations[conversationId];
    const auto sender = m_directory.member(senderId);
    QJsonObject message{
        {"id", "msg-" + QString::number(++m_lastId)},
        {"conversation_id", conversationId},
        {"seq", qint64(conversation.messages.size() + 1)},
        {"kind", kind},
        {"body", body},
        {"sender_id", senderId},
        {"sender_name", sender.value("display_name")},
        {"sender_kind", sender.value("kind")},
        {"created_at", formatTime(now())},
        {"client_message_id", clientMessageId},
    };
    // insert() replaces, so an extra field with the name of a standard one wins over it.
    for (auto field = extra.begin(); field != extra.end(); ++field)
        message.insert(field.key(), field.value());

    auto reply = message;
    QStringList told = conversation.memberIds;
    if (conversation.keptForSenderOnly) {
        // The service leaves the body out of such a reply; the sender has it.
        reply.remove("body");
        reply.insert("local_only", true);
        // The event still carries the full message, but it goes to the sender's log alone.
        told = {senderId};
    }
    // The message takes a seq even when others cannot see it. If the second of three is kept for
    // its sender, the other members see 1 and 3.
    conversation.messages.append({message, conversation.keptForSenderOnly ? senderId : QString()});
    // The reply is remembered, not the message, so a retry in a sender-only conversation also
    // comes without the body.
    m_sent.insert(key, reply);
    for (const auto &memberId : told)
        m_events.append(memberId, "message.created", message, conversationId);
    return reply;
}

// Looks for the source in all conversations of the caller, not just the target, and only among
// messages the caller can see. A message elsewhere is reported as missing, like an id that does
// not exist.
QJsonObject Conversations::forward(const QString &targetId, const QString &callerId, const QString &messageId,
                                   const QString &clientMessageId, const std::optional<QJsonObject> &sourceBody,
                                   const std::optional<QString> &attachmentFileId)
{
    requireMember(targetId, callerId);
    for (const auto &conversationId : m_order) {
        if (!isMember(conversationId, callerId))
            continue;
        for (const auto &source : visibleMessages(find(conversationId), callerId)) {
            if (source.value("id").toString() != messageId)
                continue;
            // Names the sender and time of the message being forwarded. Forwarding a forwarded
            // message therefore names the one who passed it on, not the first author.
            const QJsonObject origin{{"sender_name", source.value("sender_name")},
                                     {"created_at", source.value("created_at")}};
            auto body = sourceBody.value_or(source.value("body").toObject());
            // Applied after the body is chosen, so the new file id also replaces one inside a body
            // passed in. The version starts at 1 with it.
            if (attachmentFileId) {
                body.insert("file_id", *attachmentFileId);
                body.insert("file_version", 1);
            }
            return post(targetId, callerId, source.value("kind").toString(), body, clientMessageId,
                        {{"forwarded_from", origin}});
        }
    }
    throw DomainRefusal::notFound("消息不存在");
}

QJsonObject Conversations::rename(const QString &conversationId, const QString &callerId, const QString &title)
{
    requireMember(conversationId, callerId);
    auto &conversation = m_conversations[conversationId];
    // Sessions may be renamed although their kind is "direct"; a plain direct conversation may
    // not.
    if (conversation.kind != "group" && !conversation.session)
        throw DomainRefusal::badRequest("单聊不能改名");
    if (title.trimmed().isEmpty())
        throw DomainRefusal::badRequest("名称不能为空");
    // Trimming only serves the check for emptiness; the title is stored with its outer spaces.
    conversation.title = title;
    tellMembers(conversationId);
    return record(conversationId, callerId);
}

// Open to each member, not just the owner. Members are told even when the value was already the
// same.
QJsonObject Conversations::setAutomationPaused(const QString &conversationId, const QString &callerId, bool paused)
{
    requireMember(conversationId, callerId);
    m_conversations[conversationId].automationPaused = paused;
    tellMembers(conversationId);
    return record(conversationId, callerId);
}

void Conversations::leave(const QString &conversationId, const QString &memberId)
{
    requireMember(conversationId, memberId);
    m_conversations[conversationId].memberIds.removeAll(memberId);
    // The one who leaves needs an event of their own, since tellMembers reads the member list
    // after the removal. Their read mark stays, so they continue from it if they are added again.
    m_events.append(memberId, "conversation.updated", {{"id", conversationId}, {"removed", true}}, conversationId);
    tellMembers(conversationId);
}

void Conversations::addMember(const QString &conversationId, const QString &callerId, const QString &memberId)
{
    requireGroupManager(conversationId, callerId);
    auto &conversation = m_conversations[conversationId];
    const bool known =
        m_directory.hasMember(memberId) && m_directory.organizationOf(memberId) == conversation.organizationId;
    // An unknown member, one of another organization and one already in the group get the same
    // code. Someone newly added sees the earlier messages too, as no joining point is kept.
    if (!known || conversation.memberIds.contains(memberId))
        throw DomainRefusal(400, "invalid_member", "成员无效");
    conversation.memberIds.append(memberId);
    // Called after the append so that the new member's log receives the conversation as well.
    tellMembers(conversationId);
}

void Conversations::removeMember(const QString &conversationId, const QString &callerId, const QString &memberId)
{
    requireGroupManager(conversationId, callerId);
    auto &conversation = m_conversations[conversationId];
    if (!conversation.memberIds.contains(memberId))
        throw DomainRefusal::notFound("成员不在群内");
    // The owner cannot be removed by anyone through here, themselves included; leave() has no such
    // check.
    if (memberId == conversation.ownerId)
        throw DomainRefusal::forbidden("不能移除群主");
    conversation.memberIds.removeAll(memberId);
    m_events.append(memberId, "conversation.updated", {{"id", conversationId}, {"removed", true}}, conversationId);
    tellMembers(conversationId);
}

// Membership is required first, so an administrator outside the group is refused too. The role
// counts for people only: an agent with the role "admin" gains nothing by it.
void Conversations::requireGroupManager(const QString &conversationId, const QString &callerId) const
{
    requireMember(conversationId, callerId);
    const auto &conversation = find(conversationId);
    if (conversation.kind != "group")
        throw DomainRefusal::badRequest("单聊没有成员管理");
    const auto caller = m_directory.member(callerId);
    const bool administrator = caller.value("kind").toString() == "human" && caller.value("role").toString() == "admin";
    if (conversation.ownerId != callerId && !administrator)
        throw DomainRefusal::forbidden("只有群主或管理员可以管理群成员");
}

qint64 Conversations::markRead(const QString &conversationId, const QString &memberId, qint64 seq)
{
    requireMember(conversationId, memberId);
    auto &conversation = m_conversations[conversationId];
    const auto newest = qint64(conversation.messages.size());
    auto &readSeq = conversation.readSeqs[memberId];
    // The mark moves forward only and stays within the stored messages. With 5 messages and a mark
    // at 3, seq 9 gives 5 and seq 1 leaves 3.
    readSeq = std::max(readSeq, std::clamp<qint64>(seq, 0, newest));
    return readSeq;
}

// No caller is checked, so that is up to whoever calls it. An unknown id has no members and
// therefore changes nothing and tells nobody.
void Conversations::remove(const QString &conversationId)
{
    // Read before the conversation is erased, because afterwards memberIds() would return an empty
    // list and no one would hear of it.
    const auto members = memberIds(conversationId);
    m_conversations.remove(conversationId);
    m_order.removeAll(conversationId);
    for (const auto &memberId : members)
        m_events.append(memberId, "conversation.deleted", {{"id", conversationId}}, conversationId);
}

bool Conversations::exists(const QString &conversationId) const
{
    return m_conversations.contains(conversationId);
}

bool Conversations::isMember(const QString &conversationId, const QString &memberId) const
{
    const auto found = m_conversations.constFind(conversationId);
    return found != m_conversations.cend() && found->memberIds.contains(memberId);
}

// A conversation of another organization is reported as missing, while a colleague outside the
// conversation learns that it exists and gets 403. Methods that act for a caller rely on this
// running before they use operator[].
void Conversations::requireMember(const QString &conversationId, const QString &memberId) const
{
    if (!exists(conversationId) ||
        m_conversations[conversationId].organizationId != m_directory.organizationOf(memberId))
        throw DomainRefusal::notFound("会话不存在");
    if (!isMember(conversationId, memberId))
        throw DomainRefusal::forbidden("不在此会话中");
}

// The reference points into m_conversations, so it should not be kept while conversations are
// added or removed.
const Conversations::Conversation &Conversations::find(const QString &conversationId) const
{
    const auto found = m_conversations.find(conversationId);
    if (found == m_conversations.end())
        throw DomainRefusal::notFound("会话不存在");
    return *found;
}

// Describes the conversation from one viewer's side. In a direct one between a and b, peer_id is b
// for a and a for b, and null once the other has left.
QJsonObject Conversations::record(const QString &conversationId, const QString &viewerId) const
{
    const auto &conversation = find(conversationId);
    std::optional<QString> peerId;
    if (conversation.kind == "direct") {
        for (const auto &memberId : conversation.memberIds) {
            if (memberId != viewerId)
                peerId = memberId;
        }
    }
    QJsonObject record{
        {"id", conversationId},
        {"kind", conversation.kind},
        {"title", orNull(conversation.title)},
        {"peer_id", orNull(peerId)},
        {"owner_id", conversation.ownerId},
        {"session", conversation.session},
        {"seq", newestSeq(conversation, viewerId)},
        {"created_at", conversation.createdAt},
        {"automation_paused", conversation.automationPaused},
    };
    // The key is left out until the viewer has marked something as read, which differs from a mark
    // of 0.
    if (conversation.readSeqs.contains(viewerId))
        record.insert("read_seq", conversation.readSeqs.value(viewerId));
    return record;
}

QList<QJsonObject> Conversations::listFor(const QString &memberId) const
{
    QList<QJsonObject> records;
    for (const auto &conversationId : m_order) {
        if (isMember(conversationId, memberId))
            records.append(record(conversationId, memberId));
    }
    return records;
}

// Gives an empty list for an unknown conversation instead of refusing, unlike find().
QStringList Conversations::memberIds(const QString &conversationId) const
{
    const auto found = m_conversations.constFind(conversationId);
    return found != m_conversations.cend() ? found->memberIds : QStringList();
}

// Tells whether some message the member can see names the file, either in its own body or in an
// entry of a merged forward. Entries are searched one level deep: a merged forward inside an entry
// is not opened.
bool Conversations::showsFile(const QString &memberId, const QString &fileId) const
{
    const auto names = [&fileId](const QJsonValue &body) { return body.toObject().value("file_id") == fileId; };
    for (const auto &conversationId : m_order) {
        if (!isMember(conversationId, memberId))
            continue;
        for (const auto &message : visibleMessages(find(conversationId), memberId)) {
            const QJsonObject body = message.value("body").toObject();
            const QJsonArray entries = body.value("merged_forward").toObject().value("entries").toArray();
            if (names(body) || std::ranges::any_of(entries, [&](const QJsonValue &entry) {
                    return names(entry.toObject().value("body"));
                }))
                return true;
        }
    }
    return false;
}

// Returns the stored messages without a viewer, so it includes those kept for their sender.
// Answers to a member go through page() or visibleMessages() instead.
QList<QJsonObject> Conversations::messages(const QString &conversationId) const
{
    QList<QJsonObject> records;
    for (const auto &message : find(conversationId).messages)
        records.append(message.record);
    return records;
}

// The newest message the viewer can see, or 0 for none. If message 2 of 2 is kept for a, then a
// gets 2 and b gets 1, so b is not shown a number for something they cannot fetch.
qint64 Conversations::newestSeq(const Conversation &conversation, const QString &viewerId) const
{
    const auto visible = visibleMessages(conversation, viewerId);
    return visible.isEmpty() ? 0 : visible.last().value("seq").toInteger();
}

// An empty onlyFor means the message is for everyone. Membership is not judged here; callers have
// to do that.
QList<QJsonObject> Conversations::visibleMessages(const Conversation &conversation, const QString &viewerId) const
{
    QList<QJsonObject> records;
    for (const auto &message : conversation.messages) {
        if (message.onlyFor.isEmpty() || message.onlyFor == viewerId)
            records.append(message.record);
    }
    return records;
}

// Both bounds are exclusive and the items come out in rising seq, whichever end is read.
// Membership is left to the caller.
MessagePage Conversations::page(const QString &conversationId, const QString &viewerId, std::optional<qint64> afterSeq,
                                std::optional<qint64> beforeSeq, bool backwards, qint64 limit) const
{
    QList<QJsonObject> chosen;
    for (const auto &message : visibleMessages(find(conversationId), viewerId)) {
        const auto seq = message.value("seq").toInteger();
        if ((!afterSeq || seq > *afterSeq) && (!beforeSeq || seq < *beforeSeq))
            chosen.append(message);
    }
    // A limit of zero or less becomes 1, so a page makes progress whenever something matches.
    const auto size = std::clamp<qint64>(limit, 1, kLargestPage);
    MessagePage page;
    page.hasMore = chosen.size() > size;
    // The newest page, or the one before a known message, is read from the end.
    const bool fromTheEnd = backwards || (beforeSeq && !afterSeq);
    // With messages 1 to 10, before 8 and limit 3, seven match and mid(4) gives 5, 6, 7. After 2
    // with limit 3 gives 3, 4, 5. Given both bounds, the page is read from the start unless
    // backwards is set.
    page.items = fromTheEnd ? chosen.mid(std::max<qint64>(0, chosen.size() - size)) : chosen.mid(0, size);
    return page;
}

// Gives 0 for someone who has not marked anything, while an unknown conversation is refused by
// find().
qint64 Conversations::readSeq(const QString &conversationId, const QString &memberId) const
{
    return find(conversationId).readSeqs.value(memberId);
}

QList<QJsonObject> Conversations::receipts(const QString &conversationId, const QString &messageId) const
{
    const auto &conversation = find(conversationId);
    const auto message = std::find_if(conversation.messages.begin(), conversation.messages.end(),
                                      [&](const Message &stored) { return stored.record.value("id") == messageId; });
    if (message == conversation.messages.end())
        throw DomainRefusal::notFound("消息不存在");
    // Receipts stored for the message take precedence over those worked out from read marks. The
    // message must still exist in this conversation.
    if (m_receipts.contains(messageId))
        return m_receipts.value(messageId);
    QList<QJsonObject> receipts;
    const QString senderId = message->record.value("sender_id").toString();
    const qint64 seq = message->record.value("seq").toInteger();
    for (const auto &memberId : conversation.memberIds) {
        // The sender gets no receipt. For a message with seq 4, a member whose mark is 5 has
        // received it and one at 3 has not. People who have left are not listed.
        if (memberId != senderId)
            receipts.append({{"user_id", memberId}, {"received", conversation.readSeqs.value(memberId) >= seq}});
    }
    return receipts;
}

// Builds a record for each member, because peer_id, seq and read_seq depend on who looks. It
// reaches present members only, so leave() and removeMember() tell the departed one themselves.
void Conversations::tellMembers(const QString &conversationId)
{
    for (const auto &memberId : memberIds(conversationId))
        m_events.append(memberId, "conversation.updated", record(conversationId, memberId), conversationId);
}

} // namespace dravik::standin
