/*
 * Maps a message's content kind to a new card widget, reading what the card needs from the message
 * body's JSON. Each card gets an object name that ends in the message id, so cards of different
 * messages can be told apart.
 */
#include "ui/agents/agent_cards.h"

#include "core/state/app_state.h"
#include "ui/agents/assignment_approval_card.h"
#include "ui/agents/authorization_card.h"
#include "ui/agents/credential_input_card.h"
#include "ui/agents/secure_input_card.h"

namespace dravik {

// No parent is passed to the cards, so the caller takes ownership and must put the result into a
// layout or under a parent.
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
    case ContentKind::AssignmentApproval: {
        // A body without an assignment id still gets a card, built with an empty id, because null
        // would tell the caller that the kind has no card.
        const auto assignmentId = AssignmentApprovalMessageBody(context.message.body().json()).assignmentId();
        auto *card = new AssignmentApprovalCard(context.appState, context.conversationId, assignmentId.value_or(""));
        card->setObjectName("assignment-approval-" + id);
        return card;
    }
    case ContentKind::AuthorizationRequest: {
        const auto requestId = AuthorizationRequestMessageBody(context.message.body().json()).requestId();
        auto *card = new AuthorizationCard(context.appState, context.conversationId, requestId.value_or(""));
        card->setObjectName("authorization-request-" + id);
        return card;
    }
    default:
        return nullptr;
    }
}

} // namespace dravik
