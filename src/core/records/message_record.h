// A message of a conversation, as the service sends it and the local store keeps it.
#pragma once

#include "base/record.h"

namespace dravik {

class FileRecord;
class MemberRecord;

// The content of a message. Its shape depends on the message's kind; these are the keys every kind may carry.
class MessageBody : public Record {
public:
    using Record::Record;

    std::optional<QString> text() const;
    std::optional<QString> name() const;
    std::optional<QString> title() const;
};

// Where a forwarded message first came from.
class ForwardedFrom : public Record {
public:
    using Record::Record;

    QString senderName() const;
    std::optional<QDateTime> createdAt() const;
    // The time as the service wrote it, for showing.
    QString createdAtText() const;
};

class MessageRecord : public Record {
public:
    using Record::Record;

    // What an attachment is called when its message names it not.
    static inline const QString kAttachmentName = "附件";

    // The message a queued outbox row stands for until the service accepts it: the queued client id, kind and body,
    // sent by the signed-in user at the given time (a human without a name when signed out). The row's id stands in
    // for a payload without a client id.
    static MessageRecord queued(const QByteArray &payload, const QString &rowId, const QString &conversationId,
                                const std::optional<MemberRecord> &sender, const QDateTime &at);

    QString id() const;
    // The id is a text, as it is for every message the service or the outbox made.
    bool hasTextId() const;
    // Fails with a FormatError when the id is not a text, where a record is no use without one.
    QString requireId() const;
    QString conversationId() const;
    qint64 seq() const;
    // Fails with a FormatError when the seq is not a number.
    qint64 requireSeq() const;
    QString kind() const;
    // False when the body is missing or is not an object.
    bool hasBody() const;
    MessageBody body() const;
    QString senderId() const;
    std::optional<QString> senderName() const;
    QString senderKind() const;
    bool isFromAgent() const;
    // The sender as far as the message itself tells: id, kind and name.
    MemberRecord senderAsMember() const;
    std::optional<QDateTime> createdAt() const;
    // The time as the service wrote it, for showing.
    QString createdAtText() const;
    QString clientMessageId() const;
    std::optional<ForwardedFrom> forwardedFrom() const;
    // The attachment's original has expired on the service.
    bool expired() const;
    // In a send reply: the service kept the message for this sender only.
    bool localOnly() const;

    // The attachment of an image, video, file or voice message as the downloads and the save flow know it: the
    // body's file id, its name or kAttachmentName, its version or 0, and whether it expired.
    FileRecord attachment() const;
    // The version the body asks for; nothing when it names none.
    std::optional<qint64> attachmentVersion() const;

    // A send reply of a message the service kept for this sender only comes without its body: the copy has the body
    // that was sent, and no longer says it was kept locally.
    MessageRecord withLocalBody(const QJsonObject &body) const;
    // The same message with an empty sender name, for a line that names no one.
    MessageRecord withoutSenderName() const;
};

} // namespace dravik
