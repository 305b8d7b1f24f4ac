// One update check with its dialogs: the manifest, the prompt, and the download dialog when the user wants the new
// build. The automatic check after start-up runs once per program run unless it failed; a manual one always asks.
#pragma once

#include "base/task.h"
#include "core/update/client_update.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace dravik {

class AppState;

// The newer build found, or none when there is none, the check failed, or the screen or session went away. Owned
// by the state, so that the run-wide flags are put back whatever becomes of the screen.
Task<std::optional<AppUpdate>> maybePromptClientUpdate(AppState &state, QPointer<QWidget> context, bool manual);

} // namespace dravik
