// The service's records that only the administration screens read: an invitation for a person, the runtime metadata
// of a digital employee, and the reply to a member made by hand.
#pragma once

#include "base/record.h"
#include "core/records/member_record.h"

namespace dravik {

class HumanInvitationRecord : public Record {
public:
    using Record::Record;

    // The first that applies: used, revoked, expired (also without a readable expiry), waiting.
    enum class State { Used, Revoked, Expired, Waiting };

    QString id() const;
    QString displayName() const;
    std::optional<QDateTime> expiresAt() const;
    bool isUsed() const;
    bool isRevoked() const;
    State state(const QDateTime &now) const;
    // Only in the reply to a creation: the text to hand over, shown once.
    std::optional<QString> invitationText() const;
};

// What the host of an agent reported about itself.
class RuntimeReport : public Record {
public:
    using Record::Record;

    bool isCurrentInstance() const;
    QString hostName() const;
    QString hostVersion() const;
    QString model() const;
    // "configured", "observed", or whatever else the host sent.
    QString modelSource() const;
    std::optional<QDateTime> reportedAt() const;
};

// What an administrator declared about an agent's runtime.
class RuntimeDeclaration : public Record {
public:
    using Record::Record;

    QString hostName() const;
    QString hostVersion() const;
    QString model() const;
    std::optional<QDateTime> updatedAt() const;
};

class RuntimeMetadataRecord : public Record {
public:
    using Record::Record;

    std::optional<RuntimeDeclaration> declared() const;
    std::optional<RuntimeReport> reported() const;
};

class MemberCreationRecord : public Record {
public:
    using Record::Record;

    MemberRecord user() const;
    // Agents only: the credential the service hands out once.
    std::optional<QString> agentToken() const;
};

} // namespace dravik
