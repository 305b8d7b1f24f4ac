// An assignment of a digital employee out to another organization, which waits for the employee's direct manager,
// as the service sends it, with the texts its card shows.
#pragma once

#include "base/record.h"

namespace dravik {

class AgentAssignmentRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    QString status() const;
    QString approvalManagerId() const;
    // "<employee> → <organization>", with fallbacks for missing names.
    QString routeLine() const;
    // The status as the card shows it; an unknown one as its own text.
    QString statusLabel() const;
};

// The service's answer to reading one assignment.
class AgentAssignmentReply : public Record {
public:
    using Record::Record;

    // Nothing when the answer carries no assignment.
    std::optional<AgentAssignmentRecord> assignment() const;
};

} // namespace dravik
