#include "ui/agents/agent_cards.h"

#include <QWidget>

namespace dravik {

QWidget *buildAgentCard(ContentKind kind, const AgentCardContext &context)
{
    Q_UNUSED(context);
    switch (kind) {
    case ContentKind::AssignmentApproval:
    case ContentKind::AuthorizationRequest:
    case ContentKind::CredentialInput:
    case ContentKind::SecureInput:
    default:
        return nullptr;
    }
}

} // namespace dravik
