// The sheet "转发到" that asks where a message or a selection goes: the conversations listed by recent activity,
// without the one it comes from, each with a chat icon and its title. It ends with the chosen conversation's id.
#pragma once

#include "core/records/conversation_record.h"
#include "ui/kit/sheet.h"

namespace dravik {

class AppState;

// The conversations a message of the source can be forwarded to, newest activity first.
QList<ConversationRecord> forwardTargets(const AppState &state, const QString &sourceConversationId);
// Whether the conversation is still among those listed, and neither deleted nor hidden.
bool forwardTargetListed(const AppState &state, const QString &conversationId);

class ForwardTargetSheet : public Sheet {
    Q_OBJECT

public:
    static inline const QString kTitle = "转发到";

    ForwardTargetSheet(const AppState &state, const QList<ConversationRecord> &targets, QWidget *parent = nullptr);
};

} // namespace dravik
