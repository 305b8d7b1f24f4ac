/*
 * Each accessor looks up one key of the wrapped JSON object when it is called; nothing is parsed
 * ahead or cached here. queued() writes the same keys that the accessors read, so the spellings
 * must change together. Changes are made on copies: withoutSenderName() and withLocalBody() return
 * a new record and leave this one as it was.
 */
#include "core/records/message_record.h"

#include "core/records/file_record.h"
#include "core/records/member_record.h"
#include "core/records/message_bodies.h"

#include <QJsonDocument>

namespace dravik {

std::optional<QString> MessageBody::text() const
{
    return optionalText("text");
}

std::optional<QString> MessageBody::name() const
{
    return optionalText("name");
}

std::optional<QString> MessageBody::title() const
{
    return optionalText("title");
}

QString ForwardedFrom::senderName() const
{
    return text("sender_name");
}

std::optional<QDateTime> ForwardedFrom::createdAt() const
{
    return time("created_at");
}

QString ForwardedFrom::createdAtText() const
{
    return text("created_at");
}

MessageRecord MessageRecord::queued(const QByteArray &payload, const QString &rowId, const QString &conversationId,
                                    const std::optional<MemberRecord> &sender, const QDateTime &at)
{
    // A payload that is not a JSON object parses to an empty one: the message then still gets an
    // id, sender and time, but has no kind or body.
    QJsonObject message = QJsonDocument::fromJson(payload).object();
    const QString clientId = message.value(QLatin1StringView("client_message_id")).toString();
    // toString() gives an empty text for a missing or non-string client id, so those fall back
    // too: a client id of 42 in row "r7" makes the id "r7".
    message.insert("id", clientId.isEmpty() ? rowId : clientId);
    // insert() replaces a key the payload already carries, so the conversation, sender and time
    // come from the arguments whatever the payload says.
    message.insert("conversation_id", conversationId);
    message.insert("sender_id", sender ? sender->id() : QString());
    message.insert("sender_name", sender ? sender->displayName() : QString());
    message.insert("sender_kind", sender ? sender->kind() : QString("human"));
    // Converted to UTC first, so that the text ends in "Z": 10:00:00.250 at +08:00 is written as
    // 02:00:00.250Z.
    message.insert("created_at", at.toUTC().toString(Qt::ISODateWithMs));
    return MessageRecord(message);
}

QString MessageRecord::id() const
{
    return text("id");
}

bool MessageRecord::hasTextId() const
{
    return optionalText("id").has_value();
}

QString MessageRecord::requireId() const
{
    return requiredText("id");
}

QString MessageRecord::conversationId() const
{
    return text("conversation_id");
}

qint64 MessageRecord::seq() const
{
    return integer("seq");
}

qint64 MessageRecord::requireSeq() const
{
    return requiredInteger("seq");
}

QString MessageRecord::kind() const
{
    return text("kind");
}

bool MessageRecord::hasBody() const
{
    return value("body").isObject();
}

MessageBody MessageRecord::body() const
{
    return record<MessageBody>("body");
}

QString MessageRecord::senderId() const
{
    return text("sender_id");
}

std::optional<QString> MessageRecord::senderName() const
{
    return optionalText("sender_name");
}

QString MessageRecord::senderKind() const
{
    return text("sender_kind");
}

bool MessageRecord::isFromAgent() const
{
    return senderKind() == "agent";
}

MemberRecord MessageRecord::senderAsMember() const
{
    // Only these three keys are filled in; a missing sender name becomes an empty display name.
    return MemberRecord(
        QJsonObject{{"id", senderId()}, {"kind", senderKind()}, {"display_name", senderName().value_or(QString())}});
}

std::optional<QDateTime> MessageRecord::createdAt() const
{
    return time("created_at");
}

QString MessageRecord::createdAtText() const
{
    return text("created_at");
}

QString MessageRecord::clientMessageId() const
{
    return text("client_message_id");
}

std::optional<ForwardedFrom> MessageRecord::forwardedFrom() const
{
    return optionalRecord<ForwardedFrom>("forwarded_from");
}

bool MessageRecord::expired() const
{
    return flag("expired");
}

bool MessageRecord::localOnly() const
{
    return flag("local_only");
}

FileRecord MessageRecord::attachment() const
{
    // The same JSON is wrapped again as a media body, because MessageBody has no accessors for the
    // file keys. In the result, version 0 also stands for a body that names none;
    // attachmentVersion() tells the two apart.
    const MediaMessageBody body(this->body().json());
    return FileRecord(QJsonObject{{"id", body.fileId().value_or(QString())},
                                  {"name", body.name().value_or(kAttachmentName)},
                                  {"version", attachmentVersion().value_or(0)},
                                  {"expired", expired()}});
}

std::optional<qint64> MessageRecord::attachmentVersion() const
{
    return MediaMessageBody(body().json()).optionalFileVersion();
}

MessageRecord MessageRecord::withoutSenderName() const
{
    return MessageRecord(with("sender_name", QString()));
}

MessageRecord MessageRecord::withLocalBody(const QJsonObject &body) const
{
    auto changed = with("body", body);
    // The flag sits beside the body, not in it, so replacing the body alone would leave
    // localOnly() true on the copy.
    changed.remove(QLatin1StringView("local_only"));
    return MessageRecord(changed);
}

} // namespace dravik
