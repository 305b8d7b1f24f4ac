// The opener that both systems build on: it checks that a file or folder is there and opens web addresses through
// the desktop, so that each system only says how its shell starts a local file or folder.
#pragma once

#include "platform/opener.h"

#include <QFileInfo>

namespace dravik {

class SystemOpenerBase : public Opener {
public:
    Task<> openFile(QString path) final;
    Task<> openFolder(QString path) final;
    Task<> openUrl(QUrl url) final;

protected:
    // Starts the default handler of an existing file or folder and does not wait for it; throws a FileError when
    // nothing could be started.
    virtual void launch(const QFileInfo &target, bool folder) = 0;

private:
    void openLocal(const QString &path, bool folder);
};

} // namespace dravik
