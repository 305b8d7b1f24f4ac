// Fetching an update's archive into the "updates" folder with its size and SHA-256 verified, and handing it to the
// system.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/update/client_update.h"

#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>

namespace dravik {

class Opener;

inline constexpr Duration kUpdateHeadLimit = 30s;
inline constexpr Duration kUpdateChunkLimit = 45s;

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
