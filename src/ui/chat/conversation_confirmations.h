// The two confirmations that the conversation and contact lists open: hiding a conversation on this device only,
// and deleting a digital employee. Each runs its step inside the dialog, which stays open and shows the error when
// the step fails; each is true only when the step succeeded.
#pragma once

#include "base/task.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"

class QWidget;

namespace dravik {

class AppState;

Task<bool> confirmHideConversation(QWidget &context, AppState *state, ConversationRecord conversation);

// False at once unless the user may delete the member.
Task<bool> confirmDeleteMember(QWidget &context, AppState *state, MemberRecord member);

} // namespace dravik
