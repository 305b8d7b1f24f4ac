// An organization the user belongs to. In the organizations list, the caller's member id and role there come along.
#pragma once

#include "base/record.h"

namespace dravik {

class OrganizationRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    QString name() const;
    // The code members sign in with.
    QString slug() const;
    // List items only: the caller's member id in that organization.
    std::optional<QString> userId() const;
    // List items only: the caller's role there.
    QString role() const;
};

} // namespace dravik
