/*
 * Fetches the published releases, keeps those that apply to this platform and the installed
 * version, and finds the installed version's note while secure storage has no acknowledgement of
 * it. The request and the storage accesses are asynchronous, and the scope may end during each of
 * them, so isCurrent() is tested again after a wait before a result is kept or announced. Readers
 * take the list and the error from the object after the changed signal.
 */
#include "core/state/release_notes.h"

#include "core/api/api.h"
#include "core/shell/installed_version.h"
#include "core/update/app_version.h"
#include "platform/secure_storage.h"

#include "base/async.h"
#include "base/time.h"

#include <QJsonArray>

#include <algorithm>

namespace dravik {
namespace {

const QString kUnsupportedText = "更新日志格式暂不支持";
const QString kSeenValue = "1";

// The texts of an array, in order; an absent key gives none, any other type fails the whole list.
QStringList texts(const QJsonObject &item, const QString &key)
{
    const QJsonValue value = item.value(key);
    if (value.isUndefined())
        return {};
    if (!value.isArray())
        throw FormatError(kUnsupportedText);
    QStringList kept;
    for (const QJsonValue &entry : value.toArray()) {
        if (entry.isString())
            kept.append(entry.toString());
    }
    return kept;
}

std::optional<ReleaseNote> releaseNote(const QJsonValue &value)
{
    const QJsonObject item = value.toObject();
    // An item without these texts, or for other platforms, is skipped and the rest of the list
    // still counts. The wrong types tested further down fail the whole list instead.
    if (!value.isObject() || !item.value("version").isString() || !item.value("id").isString() ||
        !item.value("title").isString())
        return std::nullopt;
    const QJsonValue platforms = item.value("platforms");
    if (!platforms.isArray() || !platforms.toArray().contains(QString(ReleaseNotes::kPlatform)))
        return std::nullopt;
    const QJsonValue published = item.value("published_at");
    if (!published.isUndefined() && !published.isString())
        throw FormatError(kUnsupportedText);
    const QString version = item.value("version").toString();
    const std::optional<QDateTime> publishedAt = parseTime(published.toString());
    // The validity test stands first, so only accepted versions reach the comparison. A version
    // above the installed one is left out.
    if (!isValidAppVersion(version) || !publishedAt || compareAppVersions(version, kInstalledVersion) > 0)
        return std::nullopt;
    // The two lists are read only for an item that is kept, so a malformed list in a skipped item
    // does no harm.
    return ReleaseNote{
        .id = item.value("id").toString(),
        .version = version,
        .title = item.value("title").toString(),
        .publishedAt = *publishedAt,
        .changes = texts(item, "changes"),
        .limitations = texts(item, "limitations"),
    };
}

} // namespace

QList<ReleaseNote> appReleaseNotes(const QJsonObject &reply)
{
    const QJsonValue schema = reply.value("schema_version");
    if (!schema.isDouble() || schema.toDouble() != 1 || !reply.value("releases").isArray())
        throw FormatError(kUnsupportedText);
    QList<ReleaseNote> notes;
    for (const QJsonValue &value : reply.value("releases").toArray()) {
        if (auto note = releaseNote(value))
            notes.append(std::move(*note));
    }
    // Newest version first, and within one version the latest publication first.
    // installedRelease() takes the first match and so depends on this order.
    std::sort(notes.begin(), notes.end(), [](const ReleaseNote &a, const ReleaseNote &b) {
        const int order = compareAppVersions(a.version, b.version);
        if (order != 0)
            return order > 0;
        return a.publishedAt > b.publishedAt;
    });
    return notes;
}

ReleaseNotes::ReleaseNotes(std::shared_ptr<Api> api, std::shared_ptr<SecureStorage> storage, ScopeTest inScope,
                           QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_storage(std::move(storage))
    , m_inScope(std::move(inScope))
{
}

QString ReleaseNotes::seenKey()
{
    return QString("release_notes_seen:") + kPlatform + ":" + kInstalledVersion;
}

bool ReleaseNotes::isCurrent() const
{
    return !m_disposed && m_inScope();
}

std::optional<ReleaseNote> ReleaseNotes::installedRelease() const
{
    for (const ReleaseNote &note : m_releases) {
        if (note.version == kInstalledVersion)
            return note;
    }
    return std::nullopt;
}

Task<> ReleaseNotes::load()
{
    // A load that has ended is forgotten, however it ended.
    if (!m_loadInFlight || m_loadInFlight->done())
        m_loadInFlight = loadOnce();
    return *m_loadInFlight;
}

Task<> ReleaseNotes::loadOnce()
{
    if (!isCurrent())
        co_return;
    m_loading = true;
    m_error.reset();
    notify();
    try {
        const QJsonObject reply = co_await m_api->request("GET", ApiPath("releases"));
        if (isCurrent())
            m_releases = appReleaseNotes(reply);
    } catch (const std::exception &) {
        if (isCurrent())
            m_error = kLoadFailedText;
    }
    if (isCurrent()) {
        m_loading = false;
        notify();
    }
}

Task<std::optional<ReleaseNote>> ReleaseNotes::unseenInstalledRelease()
{
    // The scope is tested first, so a call outside it doesn't use up the single check this object
    // makes.
    if (!isCurrent() || std::exchange(m_unseenChecked, true))
        co_return std::nullopt;
    co_return co_await valueOr(findUnseen(), std::nullopt);
}

Task<std::optional<ReleaseNote>> ReleaseNotes::findUnseen()
{
    const std::optional<QString> seen = co_await m_storage->read(seenKey());
    if (!isCurrent() || seen == kSeenValue)
        co_return std::nullopt;
    co_await load();
    // load() doesn't throw, so its failure has to be read from m_error.
    if (!isCurrent() || m_error)
        co_return std::nullopt;
    co_return installedRelease();
}

Task<bool> ReleaseNotes::acknowledgeInstalledRelease()
{
    // Before a successful load the list is empty, and nothing can be acknowledged.
    if (!isCurrent() || !installedRelease())
        co_return false;
    co_await m_storage->write(seenKey(), kSeenValue);
    co_return isCurrent();
}

void ReleaseNotes::dispose()
{
    // From here on isCurrent() is false, so a load that is still waiting can't fill the list
    // again.
    m_disposed = true;
    m_releases.clear();
    disconnect(this, &ReleaseNotes::changed, nullptr, nullptr);
}

void ReleaseNotes::notify()
{
    if (isCurrent())
        emit changed();
}

} // namespace dravik
