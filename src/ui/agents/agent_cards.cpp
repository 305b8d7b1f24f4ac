#include "ui/agents/agent_cards.h"

#include "core/state/app_state.h"
#include "ui/agents/credential_input_card.h"
#include "ui/agents/secure_input_card.h"

namespace dravik {

QWidget *buildAgentCard(ContentKind kind, const AgentCardContext &context)
{
    const QString id = context.message.id();
    switch (kind) {
    case ContentKind::CredentialInput: {
        auto *card = new CredentialInputCard(context.appState, SecureInputMessageBody(context.message.body().json()),
                                             context.conversationId);
        card->setObjectName("credential-input-" + id);
        return card;
    }
    case ContentKind::SecureInput: {
        auto *card = new SecureInputCard(context.appState.api(), SecureInputMessageBody(context.message.body().json()),
                                         context.conversationId, context.appState);
        card->setObjectName("secure-input-" + id);
        return card;
    }
    case ContentKind::AssignmentApproval:
    case ContentKind::AuthorizationRequest:
    default:
        return nullptr;
    }
}

} // namespace dravik
