// Saving a copy of a service file where the user chooses, from the files page and a message's menu: a progress
// dialog with a pause button while the file comes into the attachment cache, then the system's save dialog, the
// overwrite question, the exact copy, and one closing message.
#pragma once

#include "base/task.h"
#include "core/records/file_record.h"

#include <optional>

class QWidget;

namespace dravik {

class AppState;

// Ends once the closing message, if any, is shown; nothing is shown once `context` is gone.
Task<> saveFileAs(QWidget &context, AppState *state, FileRecord file, std::optional<qint64> version = std::nullopt,
                  std::optional<QString> conversation = std::nullopt);

// The name with each character that a file system may refuse ("\\ / : * ? \" < > |" and the controls) as "_".
QString suggestedFileName(const QString &name);

// True when the user chose to overwrite the file at the path.
Task<bool> confirmOverwrite(QWidget &context, QString path);

} // namespace dravik
