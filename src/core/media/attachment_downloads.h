// Local copies of the files that screens open, play and save. Each version of a file has one fixed place under the
// temporary folder's "attachments" folder, so opening it again needs no second download and a message's menu can
// tell whether it is downloaded or partly so. The bytes come from this device's media archive when there is one, or
// from a resumable, verified download. A copy that finishes after the session changed is never handed on.
#pragma once

#include "core/api/api.h"
#include "core/records/file_record.h"

#include <QObject>

namespace dravik {

class AppState;
class HistoryFiles;

struct AttachmentDownloadOptions {
    // The conversation in which the attachment was seen.
    std::optional<QString> conversation;
    std::optional<qint64> version;
    DownloadProgress onProgress;
    std::shared_ptr<DownloadCancellation> cancellation;
};

class AttachmentDownloads : public QObject {
public:
    // The session's media archive, or null when it has none.
    using ArchiveLookup = std::function<std::shared_ptr<HistoryFiles>()>;

    static constexpr qint64 kFetchRecordFromBytes = 8_MiB;
    static inline const QString kEdgeLocation = "tokyo";

    explicit AttachmentDownloads(AppState &state, QObject *parent = nullptr);

    void setArchive(ArchiveLookup lookup) { m_archive = std::move(lookup); }
    // The session's media archive, or null.
    std::shared_ptr<HistoryFiles> archive() const { return m_archive ? m_archive() : nullptr; }

    // The local path, once the whole version is there. Needs a signed-in session.
    Task<QString> downloadWithProgress(FileRecord file, AttachmentDownloadOptions options = {});
    Task<QString> download(FileRecord file, std::optional<QString> conversation = std::nullopt,
                           std::optional<qint64> version = std::nullopt);

    // The version asked for, else the record's.
    QString downloadTarget(const FileRecord &file, std::optional<qint64> version = std::nullopt) const;
    Task<bool> hasDownloaded(FileRecord file, std::optional<qint64> version = std::nullopt);
    Task<bool> hasPartialDownload(FileRecord file, std::optional<qint64> version = std::nullopt);
    // The copy and any partial state.
    Task<> deleteDownloaded(FileRecord file, std::optional<qint64> version = std::nullopt);
    // The partial state only, so that the next download starts from the first byte.
    Task<> discardPartialDownload(FileRecord file, std::optional<qint64> version = std::nullopt);

    // Shows the application's own folder in the system's file explorer; for administrators only.
    Task<> openLocalCacheDirectory();

private:
    QString targetOf(const QString &fileId, qint64 version, const QString &name) const;
    Task<FileRecord> currentRecord(std::shared_ptr<Api> api, FileRecord file, std::optional<QString> conversation,
                                   bool archived);
    Task<> fromService(std::shared_ptr<Api> api, QString fileId, qint64 version, QString target, FileRecord metadata,
                       std::optional<QString> conversation, bool storedAtEdge, AttachmentDownloadOptions options);
    Task<> fromArchive(std::shared_ptr<HistoryFiles> archive, QString fileId, qint64 version, QString target,
                       std::optional<QString> conversation, bool storedAtEdge, AttachmentDownloadOptions options);

    AppState &m_state;
    ArchiveLookup m_archive;
};

} // namespace dravik
