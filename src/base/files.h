// File operations that fail with a FileError instead of a flag. They block, so large ones run in the background.
#pragma once

#include "base/errors.h"

#include <QFileDevice>

namespace dravik {

// The error that the file's last operation ended with.
FileError fileError(const QFileDevice &file);

void openFile(QFileDevice &file, QIODevice::OpenMode mode);
QByteArray readFile(const QString &path);
// The path holds either the old content or all of the new, whatever happens meanwhile.
void writeFile(const QString &path, const QByteArray &bytes);
// Atomically, replacing a file that is there. Both paths are on one file system.
void replaceFile(const QString &source, const QString &destination);

// With its parents.
void makeFolder(const QString &path);

} // namespace dravik
