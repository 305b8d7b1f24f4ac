// The bodies of the message kinds, each a typed view of a message's "body" object. Reading never fails; whether a
// body carries what its kind needs is judged by the content plan.
#pragma once

#include "base/record.h"
#include "core/records/message_record.h"

namespace dravik {

class FileRecord;

// The body of text, markdown, secret and call_record messages.
class TextMessageBody : public Record {
public:
    using Record::Record;

    std::optional<QString> text() const;
};

// The body of image, video and file messages.
class MediaMessageBody : public Record {
public:
    using Record::Record;

    // The body that shows a stored file in the viewer: the file's id, the version and name the opener asked for (the
    // file's own when it asked for none), and the file's media facts.
    static MediaMessageBody ofFile(const FileRecord &file, const MediaMessageBody &asked);

    std::optional<QString> fileId() const;
    qint64 fileVersion() const;
    // Nothing when the body names no whole-number version.
    std::optional<qint64> optionalFileVersion() const;
    std::optional<QString> name() const;
    // At least 1, so that an aspect ratio can always be taken.
    qint64 width() const;
    qint64 height() const;
    qint64 durationMs() const;
    // Trimmed; empty when there is none.
    QString caption() const;
};

class VoiceMessageBody : public Record {
public:
    using Record::Record;

    std::optional<QString> fileId() const;
    qint64 fileVersion() const;
    qint64 durationMs() const;
    // Whole seconds, rounded up: 1,001 ms are 2 s.
    qint64 seconds() const;
};

class CardActionRecord : public Record {
public:
    using Record::Record;

    static inline const QString kOpenFile = "open_file";

    QString id() const;
    // "查看" when it has none.
    QString label() const;
    QString kind() const;
    QString value() const;
    // The file an open-file action names, as the body of a file message called by the given name.
    MediaMessageBody fileBody(const QString &name) const;
};

// One forwarded message inside a merged forward.
class MergedForwardEntry : public Record {
public:
    using Record::Record;

    QString kind() const;
    // Nothing when the body is no object.
    std::optional<QJsonObject> body() const;
    std::optional<QString> senderName() const;
    std::optional<QDateTime> createdAt() const;
    // The time as the service wrote it, for showing.
    QString createdAtText() const;
    // The entry as a message of its own under the given id: its kind and its body, which must be an object.
    MessageRecord asMessage(const QString &id) const;
};

class MergedForwardRecord : public Record {
public:
    using Record::Record;

    qint64 version() const;
    bool hasEntryList() const;
    // Each item in its place; one that is no object is nothing.
    QList<std::optional<MergedForwardEntry>> entries() const;
    qsizetype entryCount() const;
};

class CardMessageBody : public Record {
public:
    using Record::Record;

    qint64 version() const;
    std::optional<QString> title() const;
    std::optional<QString> text() const;
    std::optional<QString> status() const;
    QList<CardActionRecord> actions() const;
    std::optional<MergedForwardRecord> mergedForward() const;
};

class SecureInputMessageBody : public Record {
public:
    using Record::Record;

    // The credential form; anything else is the first protocol's secure input.
    static constexpr qint64 kCredentialFormProtocol = 2;

    std::optional<QString> requestId() const;
    qint64 protocolVersion() const;
    QString title() const;
};

class AuthorizationRequestMessageBody : public Record {
public:
    using Record::Record;

    std::optional<QString> requestId() const;
};

class AssignmentApprovalMessageBody : public Record {
public:
    using Record::Record;

    std::optional<QString> assignmentId() const;
};

} // namespace dravik
