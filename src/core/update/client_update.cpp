/*
 * Decides from the service's manifest whether a newer build for this platform exists, and keeps
 * the version the user chose to ignore. fetchClientUpdate gets the manifest and availableAppUpdate
 * judges it; the resulting file name then forms the download address. An unusable manifest means
 * no update, while a failed request is passed on as an error.
 */
#include "core/update/client_update.h"

#include "core/api/api.h"
#include "core/shell/installed_version.h"
#include "core/update/app_version.h"
#include "platform/secure_storage.h"

#include "base/async.h"

#include <QRegularExpression>

#include <cmath>

namespace dravik {
namespace {

// A name with a slash, a space or a percent sign does not match, nor does an empty one.
const QRegularExpression kFileNamePattern(R"(\A[A-Za-z0-9_.+-]+\z)");
const QRegularExpression kDigestPattern(R"(\A[0-9a-fA-F]{64}\z)");

// A version that can't be parsed counts as not newer, so it gives no update rather than an error.
bool isNewer(const QString &version)
{
    try {
        return compareAppVersions(version, kInstalledVersion) > 0;
    } catch (const FormatError &) {
        return false;
    }
}

} // namespace

std::optional<AppUpdate> availableAppUpdate(const QJsonObject &manifest)
{
    const QJsonValue version = manifest.value("version");
    const QJsonValue fileName = manifest.value("filename");
    const QJsonValue digest = manifest.value("sha256");
    const QJsonValue size = manifest.value("size");
    // A missing key gives an undefined value, which fails these type tests too.
    if (!version.isString() || !fileName.isString() || !digest.isString() || !size.isDouble())
        return std::nullopt;
    if (manifest.value("platform") != QString(kUpdatePlatform))
        return std::nullopt;
    if (!kFileNamePattern.match(fileName.toString()).hasMatch() || !kDigestPattern.match(digest.toString()).hasMatch())
        return std::nullopt;
    // Beyond 2^53 a JSON number is no exact byte count anyway.
    const double bytes = std::trunc(size.toDouble());
    // The negated test also refuses NaN. A size of 0.5 is cut to 0 and refused; 1048576.9 becomes
    // 1048576.
    if (!(bytes > 0) || bytes > 9007199254740992.0)
        return std::nullopt;
    if (!isNewer(version.toString()))
        return std::nullopt;
    return AppUpdate{
        .version = version.toString(),
        .platform = kUpdatePlatform,
        .fileName = fileName.toString(),
        .sha256 = digest.toString().toLower(),
        .size = qint64(bytes),
    };
}

Task<std::optional<AppUpdate>> fetchClientUpdate(std::shared_ptr<Api> api)
{
    const QJsonObject manifest = co_await api->publicGet(ApiPath("downloads/desktop-manifest.json"));
    co_return availableAppUpdate(manifest);
}

QUrl clientUpdateAddress(const Api &api, const AppUpdate &update)
{
    return api.publicUri(ApiPath("downloads") / update.fileName);
}

Task<std::optional<QString>> ignoredClientUpdateVersion(std::shared_ptr<SecureStorage> storage)
{
    co_return co_await valueOr(storage->read(kIgnoredUpdateKey), std::nullopt);
}

// The version is taken by value, so the coroutine has its own copy while the write is pending.
Task<> ignoreClientUpdateVersion(std::shared_ptr<SecureStorage> storage, QString version)
{
    co_await storage->write(kIgnoredUpdateKey, version);
}

} // namespace dravik
