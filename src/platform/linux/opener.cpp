#include "platform/opener.h"

#include "base/errors.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace dravik {
namespace {

// The desktop's default handler (xdg-open) is started and not waited for: it reports only whether it could start.
void openLocal(const QString &path, bool folder)
{
    const QFileInfo info(path);
    if (!info.exists() || (folder && !info.isDir()))
        throw FileError("找不到 " + path);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        throw FileError("没有可以打开 " + path + " 的应用");
}

class SystemOpener : public Opener {
public:
    Task<> openFile(QString path) override
    {
        openLocal(path, false);
        co_return;
    }

    Task<> openFolder(QString path) override
    {
        openLocal(path, true);
        co_return;
    }

    Task<> openUrl(QUrl url) override
    {
        if (!url.isValid())
            throw ArgumentError("无效的地址");
        if (!QDesktopServices::openUrl(url))
            throw FileError("无法打开 " + url.toString());
        co_return;
    }
};

} // namespace

std::shared_ptr<Opener> systemOpener()
{
    return std::make_shared<SystemOpener>();
}

} // namespace dravik
