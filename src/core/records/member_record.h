// A member of an organization, human or agent. The signed-in user is a member too: UserRecord.
#pragma once

#include "base/record.h"

namespace dravik {

class MemberRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    // Fails with a FormatError when the id is not a text, where a record is no use without one.
    QString requireId() const;
    QString kind() const;
    // A record without a kind is neither.
    bool isHuman() const;
    bool isAgent() const;
    QString role() const;
    bool isAdmin() const;
    QString displayName() const;
    QString username() const;
    // The current avatar's version; a change makes a cached avatar stale.
    std::optional<QString> avatarId() const;
    std::optional<QString> departmentId() const;
    // An agent's manager.
    std::optional<QString> managerId() const;
    std::optional<QString> sourceAgentId() const;
    // An agent lent from another organization.
    bool isAssigned() const;
    QString homeOrgName() const;
    bool realtimeAudio() const;
    bool online() const;
    bool toolConnected() const;
    bool autoReplyReady() const;
    // The record carries an agent's tool or auto-reply state, whatever its value.
    bool reportsAgentStatus() const;
    std::optional<QDateTime> autoReplyExpiresAt() const;
    std::optional<QDateTime> lastSeen() const;
};

using UserRecord = MemberRecord;

// What the screens show of a member's presence.
struct MemberPresence {
    bool online = false;
    bool toolConnected = false;
    bool autoReplyReady = false;
    bool hasAgentStatus = false;

    static MemberPresence of(const MemberRecord &member);

    friend bool operator==(const MemberPresence &, const MemberPresence &) = default;
};

} // namespace dravik
