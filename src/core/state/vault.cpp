/*
 * Puts a time limit on each storage access and turns its failure into a plain answer, so callers
 * need no error handling. Without a storage the answer comes at once.
 */
#include "core/state/vault.h"

#include "base/async.h"

namespace dravik {

Task<std::optional<QString>> vaultRead(std::shared_ptr<SecureStorage> storage, QString key)
{
    if (!storage)
        co_return std::nullopt;
    co_return co_await valueOr(withTimeout(storage->read(key), kVaultTimeout), std::nullopt);
}

Task<bool> vaultWrite(std::shared_ptr<SecureStorage> storage, QString key, QString value)
{
    if (!storage)
        co_return false;
    // settled() gives the failure, if any, so nothing from it means success.
    co_return !co_await settled(withTimeout(storage->write(key, value), kVaultTimeout));
}

Task<bool> vaultDelete(std::shared_ptr<SecureStorage> storage, QString key)
{
    if (!storage)
        co_return false;
    co_return !co_await settled(withTimeout(storage->remove(key), kVaultTimeout));
}

} // namespace dravik
