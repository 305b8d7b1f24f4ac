// Adding a member to the organization directly, for its administrators: the dialog of the new member, then their
// sign-in information or agent credential, shown once.
#pragma once

#include "base/task.h"

class QWidget;

namespace dravik {

class AppState;

// Does nothing unless the user administers the organization; ends when its dialogs are closed.
Task<> createOrganizationMember(QWidget &context, AppState *state);

} // namespace dravik
