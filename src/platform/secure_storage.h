// Texts under text keys, protected by the operating system. There is no plain-text fallback: where the system has no
// such store, every operation fails with a FileError.
#pragma once

#include "base/task.h"

#include <memory>
#include <optional>

namespace dravik {

struct Folders;

class SecureStorage : public QObject {
public:
    virtual Task<std::optional<QString>> read(QString key) = 0;
    virtual Task<> write(QString key, QString value) = 0;
    // A key that isn't there is no failure.
    virtual Task<> remove(QString key) = 0;
};

std::shared_ptr<SecureStorage> systemSecureStorage(const Folders &folders);

} // namespace dravik
