#include "platform/media/cameras.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace dravik {

QString applicationLibraryFolder()
{
    // This code is linked into the application library, so the library that holds it is that one.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&applicationLibraryFolder), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace dravik
