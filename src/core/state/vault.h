// Secure storage for the small values that must never hold the application up: read state and remembered
// organizations. Each access waits at most kVaultTimeout; a failure or a time-out reads as absent and writes nothing.
#pragma once

#include "base/clock.h"
#include "platform/secure_storage.h"

#include <memory>
#include <optional>

namespace dravik {

inline constexpr Duration kVaultTimeout = 2s;

Task<std::optional<QString>> vaultRead(std::shared_ptr<SecureStorage> storage, QString key);
// True when the value was written; callers that need no answer may ignore it.
Task<bool> vaultWrite(std::shared_ptr<SecureStorage> storage, QString key, QString value);
Task<bool> vaultDelete(std::shared_ptr<SecureStorage> storage, QString key);

} // namespace dravik
