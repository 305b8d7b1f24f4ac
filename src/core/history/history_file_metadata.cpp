#include "core/history/history_file_metadata.h"

#include "base/text.h"

namespace dravik {

namespace {

const QString kEdgeLocation = "tokyo";

} // namespace

QString HistoryFileMetadata::fileId() const
{
    return text("file_id");
}

qint64 HistoryFileMetadata::version() const
{
    return json::truncated(value("version")).value_or(0);
}

QString HistoryFileMetadata::variant() const
{
    return text("variant");
}

qint64 HistoryFileMetadata::size() const
{
    return json::truncated(value("size")).value_or(0);
}

QString HistoryFileMetadata::sha256() const
{
    return text("sha256");
}

bool HistoryFileMetadata::expired() const
{
    return flag("expired");
}

std::optional<QString> HistoryFileMetadata::storageLocation() const
{
    return optionalText("storage_location");
}

std::optional<bool> HistoryFileMetadata::storedAtEdge() const
{
    if (!json().contains(QLatin1StringView("storage_location")))
        return std::nullopt;
    return storageLocation() == kEdgeLocation;
}

QString archiveKey(const QString &fileId, qint64 version, const QString &variant)
{
    return base64Url((fileId + "|" + QString::number(version) + "|" + variant).toUtf8());
}

} // namespace dravik
