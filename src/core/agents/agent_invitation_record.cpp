/*
 * Each getter looks its key up in the record's JSON and hands the value to json::textForm instead
 * of using the record's stricter text() reader.
 */
#include "core/agents/agent_invitation_record.h"

namespace dravik {

QString AgentInvitationRecord::skillUrl() const
{
    return json::textForm(value("skill_url"));
}

QString AgentInvitationRecord::inviteToken() const
{
    return json::textForm(value("invite_token"));
}

QString AgentInvitationRecord::serverUrl() const
{
    return json::textForm(value("server_url"));
}

QString AgentInvitationRecord::expiresAtText() const
{
    return json::textForm(value("expires_at"));
}

} // namespace dravik
