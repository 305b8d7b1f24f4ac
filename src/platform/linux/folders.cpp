#include "platform/folders.h"

#include "base/files.h"

#include <QDir>
#include <QStandardPaths>

namespace dravik {
namespace {

QString privateFolder(const QString &path)
{
    makeFolder(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

Folders systemFolders()
{
    // Not under /tmp, where another user could make the folder first.
    const auto cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const auto data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return {.applicationSupport = privateFolder(data + "/dravik"), .temporary = privateFolder(cache + "/dravik")};
}

} // namespace dravik
