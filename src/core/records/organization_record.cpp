/*
 * Reads an organization's fields from its JSON by key; only the member id is returned as an
 * optional, the others as plain texts.
 */
#include "core/records/organization_record.h"

namespace dravik {

QString OrganizationRecord::id() const
{
    return text("id");
}

QString OrganizationRecord::name() const
{
    return text("name");
}

QString OrganizationRecord::slug() const
{
    return text("slug");
}

std::optional<QString> OrganizationRecord::userId() const
{
    return optionalText("user_id");
}

QString OrganizationRecord::role() const
{
    return text("role");
}

} // namespace dravik
