#include "platform/folders.h"

#include "base/files.h"

#include <QStandardPaths>

namespace dravik {

Folders systemFolders()
{
    // Under the user's local application data, which only the user may read.
    const auto data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/dravik";
    makeFolder(data);
    makeFolder(data + "/temporary");
    return {.applicationSupport = data, .temporary = data + "/temporary"};
}

} // namespace dravik
