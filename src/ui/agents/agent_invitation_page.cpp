#include "ui/agents/agent_invitation_page.h"

namespace dravik {

AgentInvitationPage::AgentInvitationPage(AppState &, QWidget *parent)
    : PlaceholderPage("邀请数字员工接入", "robot", parent)
{
    setObjectName("agent-invitation-page");
}

} // namespace dravik
