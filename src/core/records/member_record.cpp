/*
 * Reads a member's fields from its JSON object and condenses them into MemberPresence, a small
 * comparable value. MemberPresence::of() takes the online flag for everyone and the agent fields
 * for agents alone.
 */
#include "core/records/member_record.h"

namespace dravik {

QString MemberRecord::id() const
{
    return text("id");
}

QString MemberRecord::requireId() const
{
    return requiredText("id");
}

QString MemberRecord::kind() const
{
    return text("kind");
}

bool MemberRecord::isHuman() const
{
    return kind() == "human";
}

bool MemberRecord::isAgent() const
{
    return kind() == "agent";
}

QString MemberRecord::role() const
{
    return text("role");
}

bool MemberRecord::isAdmin() const
{
    return role() == "admin";
}

QString MemberRecord::displayName() const
{
    return text("display_name");
}

QString MemberRecord::username() const
{
    return text("username");
}

std::optional<QString> MemberRecord::avatarId() const
{
    return optionalText("avatar_id");
}

std::optional<QString> MemberRecord::departmentId() const
{
    return optionalText("department_id");
}

std::optional<QString> MemberRecord::managerId() const
{
    return optionalText("manager_id");
}

std::optional<QString> MemberRecord::sourceAgentId() const
{
    return optionalText("source_agent_id");
}

bool MemberRecord::isAssigned() const
{
    // An absent source agent and an empty one both mean not assigned.
    return !sourceAgentId().value_or(QString()).isEmpty();
}

QString MemberRecord::homeOrgName() const
{
    return text("home_org_name");
}

bool MemberRecord::realtimeAudio() const
{
    return flag("realtime_audio");
}

bool MemberRecord::online() const
{
    return flag("online");
}

bool MemberRecord::toolConnected() const
{
    return flag("tool_connected");
}

bool MemberRecord::autoReplyReady() const
{
    return flag("auto_reply_ready");
}

bool MemberRecord::reportsAgentStatus() const
{
    // Checks for the keys, not their values: auto_reply_ready set to false still counts as
    // reported, and either key is enough.
    return json().contains(QLatin1StringView("auto_reply_ready")) ||
           json().contains(QLatin1StringView("tool_connected"));
}

std::optional<QDateTime> MemberRecord::autoReplyExpiresAt() const
{
    return time("auto_reply_expires_at");
}

std::optional<QDateTime> MemberRecord::lastSeen() const
{
    return time("last_seen");
}

MemberPresence MemberPresence::of(const MemberRecord &member)
{
    MemberPresence presence;
    presence.online = member.online();
    // For anyone but an agent the remaining fields stay false, even if the record carries such
    // keys, so they cannot make two presences differ.
    if (member.isAgent()) {
        presence.toolConnected = member.toolConnected();
        // Readiness counts only while online. An offline agent with auto_reply_ready true gets
        // false here, yet hasAgentStatus is true; toolConnected is taken as reported, whatever the
        // online flag says.
        presence.autoReplyReady = presence.online && member.autoReplyReady();
        presence.hasAgentStatus = member.reportsAgentStatus();
    }
    return presence;
}

} // namespace dravik
