/*
 * Checks a target before passing it on and throws when it is refused: paths go through openLocal()
 * to the system's launch(), web addresses straight to the desktop services.
 */
#include "platform/system_opener.h"

#include "base/errors.h"

#include <QDesktopServices>

namespace dravik {

Task<> SystemOpenerBase::openFile(QString path)
{
    openLocal(path, false);
    co_return;
}

Task<> SystemOpenerBase::openFolder(QString path)
{
    openLocal(path, true);
    co_return;
}

Task<> SystemOpenerBase::openUrl(QUrl url)
{
    if (!url.isValid())
        throw ArgumentError("无效的地址");
    if (!QDesktopServices::openUrl(url))
        throw FileError("无法打开 " + url.toString());
    co_return;
}

void SystemOpenerBase::openLocal(const QString &path, bool folder)
{
    const QFileInfo info(path);
    // Without the folder flag a directory passes too; with it, a plain file is refused.
    if (!info.exists() || (folder && !info.isDir()))
        throw FileError("找不到 " + path);
    launch(info, folder);
}

} // namespace dravik
