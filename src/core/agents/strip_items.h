// What the two strips of a conversation read from the service: the agents' live runs, each with the time the
// service lets it stand, and what each agent's host has reported it can do with attachments. A key of another type
// reads as nothing, and a reply whose "items" is no list has none to give.
#pragma once

#include "base/record.h"

namespace dravik {

class AgentActivityItem : public Record {
public:
    using Record::Record;

    std::optional<QString> conversationId() const;
    std::optional<QString> agentId() const;
    std::optional<QString> runId() const;
    std::optional<QString> phase() const;
    std::optional<QString> agentName() const;
    // Read from the value's text form, whatever its type.
    std::optional<QDateTime> expiresAt() const;
};

class AgentActivityReply : public Record {
public:
    using Record::Record;

    // The service's clock when it answered; only differences from it are trusted.
    std::optional<QDateTime> serverTime() const;
    std::optional<QList<AgentActivityItem>> items() const;
};

class AttachmentCapabilityItem : public Record {
public:
    using Record::Record;

    std::optional<QString> agentId() const;
    // Each "verified", "unavailable" or "unknown"; any other value reads as nothing.
    std::optional<QString> fileRead() const;
    std::optional<QString> vision() const;
};

class AttachmentCapabilitiesReply : public Record {
public:
    using Record::Record;

    std::optional<QList<AttachmentCapabilityItem>> items() const;
};

} // namespace dravik
