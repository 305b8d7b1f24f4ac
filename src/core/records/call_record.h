// An audio or video call between two members of a conversation.
#pragma once

#include "base/record.h"

namespace dravik {

class CallRecord : public Record {
public:
    using Record::Record;

    // What is known of a call that the service no longer shows: it has ended.
    static CallRecord ended(const QString &id);

    QString id() const;
    QString conversationId() const;
    QString callerId() const;
    QString calleeId() const;
    QString mode() const;
    bool isVideo() const;
    // "ringing", "accepted", "ended", "missed", "rejected", "cancelled" or "failed".
    QString state() const;
    bool isRinging() const;
    // When a ringing call gives up.
    std::optional<QDateTime> expiresAt() const;
    std::optional<QDateTime> acceptedAt() const;
    // When the call was placed, exactly as the service wrote it, for showing.
    QString createdAtText() const;
    // Kept only on the client's copy: it has asked to accept this call.
    bool acceptRequested() const;

    CallRecord withState(const QString &state) const;
    // A copy with every key of the other record written over it; no key is removed.
    CallRecord mergedWith(const CallRecord &other) const;
    CallRecord withAcceptRequested(bool requested) const;
};

} // namespace dravik
