// The desktop client update: the public manifest that describes the current build, what it offers this installed
// version, the version the user chose to ignore, and fetching the archive into the "updates" folder with its size
// and SHA-256 verified before it is handed to the system.
#pragma once

#include "base/clock.h"
#include "base/task.h"

#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

class Api;
class Opener;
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
inline constexpr Duration kUpdateHeadLimit = 30s;
inline constexpr Duration kUpdateChunkLimit = 45s;

// The newer build that the manifest describes, or none when any of its rules fails.
std::optional<AppUpdate> availableAppUpdate(const QJsonObject &manifest);
// The public manifest of the service, without the token. A failed request fails.
Task<std::optional<AppUpdate>> fetchClientUpdate(std::shared_ptr<Api> api);
// The public address of the update's archive.
QUrl clientUpdateAddress(const Api &api, const AppUpdate &update);

// None when nothing is stored or the storage fails.
Task<std::optional<QString>> ignoredClientUpdateVersion(std::shared_ptr<SecureStorage> storage);
Task<> ignoreClientUpdateVersion(std::shared_ptr<SecureStorage> storage, QString version);

// Where a download of the update is put: the folder, and the trust for the connection.
struct UpdateDownloadPlace {
    QString folder;
    QSslConfiguration tls;
};

// Fractions from 0 to 1.
using UpdateProgress = std::function<void(double)>;

// The path of the verified archive in the folder; one already there and valid is taken without a request. The
// body goes into a ".part" file that is never left behind, and is moved under its name only once verified.
Task<QString> downloadClientUpdate(QUrl address, AppUpdate update, UpdateDownloadPlace place,
                                   UpdateProgress onProgress);
// Asks the system to open the archive; answers the text to show, or fails with a StateError.
Task<QString> installClientUpdate(std::shared_ptr<Opener> opener, QString path);

} // namespace dravik
