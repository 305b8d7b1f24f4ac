#include "core/store/store_steps.h"

#include "base/errors.h"
#include "base/json.h"

namespace dravik::store {

namespace {

// Stored events are scanned this many at a time, so a purge never holds the whole table in memory.
constexpr qint64 kPurgeBatch = 500;

const QString kInvalidMessage = "无效的消息事件";
const QString kInvalidEvent = "无效的同步事件";
const QString kDamagedRecord = "本地记录已损坏";

QJsonValue field(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key));
}

// A change that takes a member or a conversation out of the organization's lists.
bool dropsSnapshot(const QString &type, const QJsonObject &event)
{
    return type == "member.deleted" ||
           (type == "conversation.updated" && field(field(event, "data").toObject(), "removed") == QJsonValue(true));
}

// Text, or none for absent and null; anything else is not a valid event.
std::optional<QString> optionalText(const QJsonValue &value)
{
    if (json::isNullish(value))
        return std::nullopt;
    if (!value.isString())
        throw FormatError(kInvalidEvent);
    return value.toString();
}

} // namespace

std::optional<QString> metaValue(Database &database, const QString &key)
{
    Statement query(database, "SELECT value FROM meta WHERE key=?");
    query.bind(1, key);
    if (!query.step())
        return std::nullopt;
    return query.text(0);
}

void setMeta(Database &database, const QString &key, const QString &value)
{
    Statement(database, "INSERT OR REPLACE INTO meta (key,value) VALUES (?,?)").bind(1, key).bind(2, value).run();
}

void removeMeta(Database &database, const QString &key)
{
    Statement(database, "DELETE FROM meta WHERE key=?").bind(1, key).run();
}

qint64 storedNumber(Database &database, const QString &key)
{
    const auto stored = metaValue(database, key);
    if (!stored)
        return 0;
    bool ok = false;
    const qint64 number = stored->toLongLong(&ok);
    if (!ok)
        throw FormatError(kDamagedRecord);
    return number;
}

bool isDeleted(Database &database, const QString &conversationId)
{
    return metaValue(database, kDeletedPrefix + conversationId).has_value();
}

bool isHiddenOrDeleted(Database &database, const QString &conversationId)
{
    return isDeleted(database, conversationId) || metaValue(database, kHiddenPrefix + conversationId).has_value();
}

void saveMessage(Database &database, const QJsonObject &message)
{
    if (field(message, "local_only") == QJsonValue(true))
        return;
    const auto conversationId = field(message, "conversation_id");
    const auto seq = json::integer(field(message, "seq"));
    const auto id = field(message, "id");
    if (!conversationId.isString() || !seq || !id.isString())
        throw FormatError(kInvalidMessage);
    if (isHiddenOrDeleted(database, conversationId.toString()))
        return;
    Statement(database, "INSERT OR REPLACE INTO messages (id,conversation_id,seq,payload) VALUES (?,?,?,?)")
        .bind(1, id.toString())
        .bind(2, conversationId.toString())
        .bind(3, *seq)
        .bind(4, json::write(message))
        .run();
}

void removeOutboxRow(Database &database, const QJsonValue &clientMessageId)
{
    if (json::isNullish(clientMessageId))
        return;
    Statement(database, "DELETE FROM outbox WHERE id=?").bind(1, clientMessageId.toString()).run();
}

void clearConversation(Database &database, const QString &conversationId, bool deleted)
{
    removeMeta(database, kSnapshotKey);
    Statement(database, "DELETE FROM messages WHERE conversation_id=?").bind(1, conversationId).run();
    Statement(database, "DELETE FROM outbox WHERE conversation_id=?").bind(1, conversationId).run();
    removeMeta(database, kReadPrefix + conversationId);
    purgeEvents(database, [&](const QJsonObject &event) {
        // A stored event that no longer reads as valid belongs to no conversation.
        try {
            return eventConversation(event) == conversationId;
        } catch (const FormatError &) {
            return false;
        }
    });
    if (deleted)
        setMeta(database, kDeletedPrefix + conversationId, "1");
}

void purgeEvents(Database &database, const std::function<bool(const QJsonObject &event)> &test)
{
    qint64 last = 0;
    while (true) {
        QList<qint64> doomed;
        qint64 batchEnd = last;
        {
            Statement batch(database, "SELECT id,payload FROM events WHERE id>? ORDER BY id LIMIT ?");
            batch.bind(1, last).bind(2, kPurgeBatch);
            while (batch.step()) {
                batchEnd = batch.integer(0);
                const auto event = json::tryParseObject(batch.bytes(1));
                if (event && test(*event))
                    doomed.append(batchEnd);
            }
        }
        if (batchEnd == last)
            return;
        for (const qint64 id : doomed)
            Statement(database, "DELETE FROM events WHERE id=?").bind(1, id).run();
        last = batchEnd;
    }
}

std::optional<QString> eventConversation(const QJsonObject &event)
{
    if (auto own = optionalText(field(event, "conversation_id")))
        return own;
    const auto data = field(event, "data");
    if (data.isObject()) {
        if (auto named = optionalText(field(data.toObject(), "conversation_id")))
            return named;
    }
    if (field(event, "type").toString().startsWith("conversation."))
        return optionalText(field(data.toObject(), "id"));
    return std::nullopt;
}

namespace {

void applyEvent(Database &database, const QJsonObject &event)
{
    const auto type = field(event, "type").toString();
    const auto data = field(event, "data").toObject();
    if (dropsSnapshot(type, event))
        removeMeta(database, kSnapshotKey);
    const auto conversationId = eventConversation(event);
    if (type == "conversation.deleted") {
        const auto deletedId = field(data, "id");
        if (!deletedId.isString())
            throw FormatError(kInvalidEvent);
        clearConversation(database, deletedId.toString(), true);
    } else if (conversationId && isHiddenOrDeleted(database, *conversationId)) {
        return;
    } else if (const auto memberId = field(data, "id"); type == "member.deleted" && memberId.isString()) {
        purgeEvents(database, [&](const QJsonObject &stored) {
            return field(stored, "type").toString().startsWith("member.") &&
                   field(field(stored, "data").toObject(), "id") == memberId;
        });
    }
    const auto id = json::integer(field(event, "id"));
    if (!id)
        throw FormatError(kInvalidEvent);
    Statement(database, "INSERT OR IGNORE INTO events (id,payload) VALUES (?,?)")
        .bind(1, *id)
        .bind(2, json::write(event))
        .run();
    if (type == "message.created" || type == "authorization.requested" || type == "call.recorded") {
        const auto message = field(event, "data");
        if (!message.isObject())
            throw FormatError(kInvalidMessage);
        saveMessage(database, message.toObject());
        removeOutboxRow(database, field(message.toObject(), "client_message_id"));
    }
}

} // namespace

bool isRemovalEvent(const QJsonObject &event)
{
    const auto type = field(event, "type").toString();
    return type == "conversation.deleted" || dropsSnapshot(type, event);
}

void applyEventPage(Database &database, const QList<QJsonObject> &events, qint64 nextCursor)
{
    database.transaction([&] {
        for (const auto &event : events)
            applyEvent(database, event);
        if (storedNumber(database, kCursorKey) < nextCursor)
            setMeta(database, kCursorKey, QString::number(nextCursor));
    });
}

} // namespace dravik::store
