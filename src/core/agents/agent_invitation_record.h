// An invitation for an agent host to join as a digital employee, as the service answers its creation. Every value
// is read in its text form, as the joining instruction quotes it.
#pragma once

#include "base/record.h"

namespace dravik {

class AgentInvitationRecord : public Record {
public:
    using Record::Record;

    QString skillUrl() const;
    QString inviteToken() const;
    QString serverUrl() const;
    QString expiresAtText() const;
};

} // namespace dravik
