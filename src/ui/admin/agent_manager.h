// Choosing the human colleague who leads a digital employee, from the contact list's member menu.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"

class QWidget;

namespace dravik {

class AppState;

// Does nothing unless the user administers the organization; a choice made after the session or the rights changed
// is dropped without a word.
Task<> chooseAgentManager(QWidget &context, AppState *state, MemberRecord member);

} // namespace dravik
