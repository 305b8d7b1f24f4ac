// What the service answers to a sign-in, an organization switch and the question who the user is.
#pragma once

#include "core/records/member_record.h"
#include "core/records/organization_record.h"

namespace dravik {

class SessionReply : public Record {
public:
    using Record::Record;

    // The bearer token; absent from the answer about the current user.
    QString token() const;
    UserRecord user() const;
    OrganizationRecord org() const;
};

} // namespace dravik
