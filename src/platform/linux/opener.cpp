#include "platform/system_opener.h"

#include "base/errors.h"

#include <QDesktopServices>

namespace dravik {
namespace {

// The desktop's default handler (xdg-open) is started and not waited for: it reports only whether it could start.
class SystemOpener : public SystemOpenerBase {
protected:
    void launch(const QFileInfo &target, bool) override
    {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(target.absoluteFilePath())))
            throw FileError("没有可以打开 " + target.filePath() + " 的应用");
    }
};

} // namespace

std::shared_ptr<Opener> systemOpener()
{
    return std::make_shared<SystemOpener>();
}

} // namespace dravik
