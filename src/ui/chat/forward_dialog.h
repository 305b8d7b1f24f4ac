// The sheet "转发到" that asks where a message or a selection goes: the conversations listed by recent activity,
// without the one it comes from, each with a chat icon and its title. It ends with the chosen conversation's id.
#pragma once

#include "base/task.h"
#include "core/records/conversation_record.h"
#include "ui/kit/sheet.h"

#include <optional>

namespace dravik {

class AppState;

// The conversations a message of the source can be forwarded to, newest activity first.
QList<ConversationRecord> forwardTargets(const AppState &state, const QString &sourceConversationId);
// Whether the conversation is still among those listed, and neither deleted nor hidden.
bool forwardTargetListed(const AppState &state, const QString &conversationId);

// Asks over the screen where a message of the source goes: says so on the screen when there is nowhere, and ends
// with the conversation chosen, or with nothing when the sheet was closed. Whether the work that asked is still
// wanted is the caller's to check once this ends.
Task<std::optional<ConversationRecord>> chooseForwardTarget(QWidget &screen, const AppState *state,
                                                            QString sourceConversationId);

class ForwardTargetSheet : public Sheet {
    Q_OBJECT

public:
    static inline const QString kTitle = "转发到";
    static inline const QString kNoTargetText = "没有其他可转发的会话";

    ForwardTargetSheet(const AppState &state, const QList<ConversationRecord> &targets, QWidget *parent = nullptr);
};

} // namespace dravik
