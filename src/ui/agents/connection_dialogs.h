// The two dialogs of the connections page's title bar: asking for contact with another organization's digital
// employee, and pasting the public description of a protected device to pair it.
#pragma once

#include "base/task.h"

#include <QString>

#include <optional>

class QWidget;

namespace dravik {

// The employee number typed, trimmed (it may be empty); nothing when cancelled.
Task<std::optional<QString>> askContactRequest(QWidget &context);

// The description pasted, when the administrator confirmed that the fingerprint was checked; nothing otherwise.
// The field is emptied as the dialog closes, so the text lives on only in the result.
Task<std::optional<QString>> askDeviceDescription(QWidget &context);

} // namespace dravik
