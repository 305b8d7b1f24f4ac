// Hands files and addresses to the system's default applications. A failure is a FileError with the system's reason.
#pragma once

#include "base/task.h"

#include <QUrl>

#include <memory>

namespace dravik {

class Opener : public QObject {
public:
    virtual Task<> openFile(QString path) = 0;
    virtual Task<> openFolder(QString path) = 0;
    virtual Task<> openUrl(QUrl url) = 0;
};

std::shared_ptr<Opener> systemOpener();

} // namespace dravik
