// The system's dialogs for choosing files. Cancelling yields nothing.
#pragma once

#include "base/task.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace dravik {

struct FileFilter {
    QString label;
    // Without the dot; none admits every file.
    QStringList extensions;
};

class FileDialogs : public QObject {
public:
    virtual Task<std::optional<QString>> openFile(FileFilter filter = {}) = 0;
    virtual Task<QStringList> openFiles(FileFilter filter = {}) = 0;
    // Doesn't ask about overwriting.
    virtual Task<std::optional<QString>> saveLocation(QString suggestedName) = 0;
};

std::shared_ptr<FileDialogs> systemFileDialogs();

} // namespace dravik
