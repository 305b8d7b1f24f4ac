// Builds the card with which a person answers an agent's request inside a message. The message content asks here
// first for every request kind; a kind without a card of its own keeps the content's placeholder.
#pragma once

#include "core/chat/content_plan.h"
#include "core/records/message_record.h"

class QWidget;

namespace dravik {

class AppState;

struct AgentCardContext {
    AppState &appState;
    QString conversationId;
    MessageRecord message;
};

// The card for the kind, or null when the kind has none.
QWidget *buildAgentCard(ContentKind kind, const AgentCardContext &context);

} // namespace dravik
