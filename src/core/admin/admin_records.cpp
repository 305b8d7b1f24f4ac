/*
 * Gives names to the keys of the administration records, each getter reading the stored object
 * through a helper of Record. Which helper is used decides how an absent key looks: empty text,
 * false, or nothing. The invitation's state is computed from its other getters and is not read
 * from a key.
 */
#include "core/admin/admin_records.h"

namespace dravik {

QString HumanInvitationRecord::id() const
{
    return text("id");
}

QString HumanInvitationRecord::displayName() const
{
    return text("display_name");
}

std::optional<QDateTime> HumanInvitationRecord::expiresAt() const
{
    return time("expires_at");
}

bool HumanInvitationRecord::isUsed() const
{
    // Any value but null counts, even one that would not parse as a time.
    return has("used_at");
}

bool HumanInvitationRecord::isRevoked() const
{
    return has("revoked_at");
}

// The caller passes the time, so a whole list can be judged against one moment. An invitation both
// used and revoked reads as used, and one expiring exactly at now is already expired.
HumanInvitationRecord::State HumanInvitationRecord::state(const QDateTime &now) const
{
    if (isUsed())
        return State::Used;
    if (isRevoked())
        return State::Revoked;
    const auto expiry = expiresAt();
    if (!expiry || *expiry <= now)
        return State::Expired;
    return State::Waiting;
}

std::optional<QString> HumanInvitationRecord::invitationText() const
{
    return optionalText("invitation_text");
}

bool RuntimeReport::isCurrentInstance() const
{
    return flag("is_current_instance");
}

QString RuntimeReport::hostName() const
{
    return text("host_name");
}

QString RuntimeReport::hostVersion() const
{
    return text("host_version");
}

QString RuntimeReport::model() const
{
    return text("model");
}

QString RuntimeReport::modelSource() const
{
    return text("model_source");
}

std::optional<QDateTime> RuntimeReport::reportedAt() const
{
    return time("reported_at");
}

QString RuntimeDeclaration::hostName() const
{
    return text("host_name");
}

QString RuntimeDeclaration::hostVersion() const
{
    return text("host_version");
}

QString RuntimeDeclaration::model() const
{
    return text("model");
}

std::optional<QDateTime> RuntimeDeclaration::updatedAt() const
{
    return time("updated_at");
}

std::optional<RuntimeDeclaration> RuntimeMetadataRecord::declared() const
{
    // An empty object still yields a declaration, with empty texts; only a missing key or another
    // type yields nothing.
    return optionalRecord<RuntimeDeclaration>("declared");
}

std::optional<RuntimeReport> RuntimeMetadataRecord::reported() const
{
    return optionalRecord<RuntimeReport>("reported");
}

MemberRecord MemberCreationRecord::user() const
{
    // Without a user object this is built from an empty one, so callers get no sign here that it
    // was missing.
    return record<MemberRecord>("user");
}

std::optional<QString> MemberCreationRecord::agentToken() const
{
    return optionalText("agent_token");
}

} // namespace dravik
