#include "core/history/media_files.h"

#include "base/json.h"

#include <QJsonArray>
#include <QSet>

namespace dravik {

namespace {

constexpr qint64 kMergedForwardVersion = 1;
const QString kImageKind = "image";
const QString kCardKind = "card";

QJsonValue field(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1StringView(key));
}

// The bodies with their kinds: the message's own, or those of a merged forward's image entries.
QList<std::pair<QString, QJsonObject>> mediaBodies(const QJsonObject &message, const QStringList &kinds)
{
    const QString kind = field(message, "kind").toString();
    const QJsonValue body = field(message, "body");
    if (!body.isObject())
        return {};
    if (kinds.contains(kind))
        return {{kind, body.toObject()}};
    if (kind != kCardKind)
        return {};
    const QJsonValue forward = field(body.toObject(), "merged_forward");
    if (!forward.isObject())
        return {};
    const QJsonObject merged = forward.toObject();
    if (json::integer(field(merged, "version")) != kMergedForwardVersion || !field(merged, "entries").isArray())
        return {};
    QList<std::pair<QString, QJsonObject>> bodies;
    for (const QJsonValue &entry : field(merged, "entries").toArray()) {
        const QJsonObject item = entry.toObject();
        if (entry.isObject() && field(item, "kind") == QJsonValue(kImageKind) && field(item, "body").isObject())
            bodies.append({kImageKind, field(item, "body").toObject()});
    }
    return bodies;
}

} // namespace

QList<MediaFile> mediaFiles(const QJsonObject &message, const QStringList &kinds)
{
    QList<MediaFile> files;
    QSet<QString> seen;
    for (const auto &[kind, body] : mediaBodies(message, kinds)) {
        const auto fileId = json::text(field(body, "file_id"));
        const qint64 version = json::truncated(field(body, "file_version")).value_or(0);
        if (!fileId || version < 1)
            continue;
        MediaFile file{kind, *fileId, version};
        if (seen.contains(file.identity()))
            continue;
        seen.insert(file.identity());
        files.append(std::move(file));
    }
    return files;
}

} // namespace dravik
