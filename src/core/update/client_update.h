// The desktop client update: the public manifest that describes the current build, what it offers this installed
// version, and the version the user chose to ignore. update_download.h fetches and opens the archive.
#pragma once

#include "base/task.h"

#include <QUrl>

#include <memory>
#include <optional>

namespace dravik {

class Api;
class SecureStorage;

struct AppUpdate {
    QString version;
    QString platform;
    QString fileName;
    // Lower-case hex.
    QString sha256;
    qint64 size = 0;

    friend bool operator==(const AppUpdate &, const AppUpdate &) = default;
};

// The update checks of one program run: one at a time in the whole application, and the automatic one once unless
// it failed.
struct ClientUpdateChecks {
    bool running = false;
    bool automaticDone = false;
};

inline constexpr auto kUpdatePlatform = "windows";
inline constexpr auto kIgnoredUpdateKey = "update_ignored_version:windows";

// The newer build that the manifest describes, or none when any of its rules fails.
std::optional<AppUpdate> availableAppUpdate(const QJsonObject &manifest);
// The public manifest of the service, without the token. A failed request fails.
Task<std::optional<AppUpdate>> fetchClientUpdate(std::shared_ptr<Api> api);
// The public address of the update's archive.
QUrl clientUpdateAddress(const Api &api, const AppUpdate &update);

// None when nothing is stored or the storage fails.
Task<std::optional<QString>> ignoredClientUpdateVersion(std::shared_ptr<SecureStorage> storage);
Task<> ignoreClientUpdateVersion(std::shared_ptr<SecureStorage> storage, QString version);

} // namespace dravik
