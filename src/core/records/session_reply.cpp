/*
 * Takes the token and the nested user and organization objects out of one JSON reply.
 */
#include "core/records/session_reply.h"

namespace dravik {

QString SessionReply::token() const
{
    return text("token");
}

UserRecord SessionReply::user() const
{
    return record<UserRecord>("user");
}

OrganizationRecord SessionReply::org() const
{
    return record<OrganizationRecord>("org");
}

} // namespace dravik
