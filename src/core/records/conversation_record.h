// A conversation as the service lists it: a direct one between two members, or a group.
#pragma once

#include "base/record.h"

namespace dravik {

class ConversationRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    // Fails with a FormatError when the id is not a text, where a record is no use without one.
    QString requireId() const;
    QString kind() const;
    bool isDirect() const;
    bool isGroup() const;
    // A group's title, or the title of an additional session with the same peer.
    std::optional<QString> title() const;
    std::optional<QString> peerId() const;
    QString ownerId() const;
    // A direct conversation opened as an additional session with the same peer.
    bool isSession() const;
    // The newest message's sequence number.
    qint64 seq() const;
    // Fails with a FormatError when the seq is not a number.
    qint64 requireSeq() const;
    // The user's read sequence as the service knows it; 0 when absent.
    qint64 readSeq() const;
    bool hasReadSeq() const;
    std::optional<QDateTime> createdAt() const;
    bool automationPaused() const;
    // Only in a change event: the user lost access.
    bool removed() const;

    // Read marks and the newest sequence only ever move forward.
    ConversationRecord withReadSeqAtLeast(qint64 readSeq) const;
    ConversationRecord withSeqAtLeast(qint64 seq) const;
};

} // namespace dravik
