/*
 * Fills a local path, computed from a file's id, version and name, with the bytes of that version.
 * A download first pins the session, settles which record and version apply, lets the archive or
 * the service write the target, and checks the session again before the path goes out. Queries and
 * deletions compute the path in the same way, so they find a copy only under the same id, version
 * and name.
 */
#include "core/media/attachment_downloads.h"

#include "core/history/history_file_metadata.h"
#include "core/history/history_files.h"
#include "core/media/attachment_names.h"
#include "core/media/save_as_flow.h"
#include "core/state/app_state.h"

#include "base/files.h"
#include "core/state/session_guard.h"
#include "platform/opener.h"

#include <QFileInfo>

namespace dravik {
namespace {

const QString kDefaultName = "attachment";

// Completes once the download is cancelled, for the archive, which stops on a task.
Task<> cancelledTask(const std::shared_ptr<DownloadCancellation> &cancellation)
{
    // The listener keeps its own copy of the completer, so the task can still complete after this
    // function has returned.
    const Completer<> cancelled;
    cancellation->addListener([cancelled] { cancelled.complete(); });
    return cancelled.task();
}

} // namespace

AttachmentDownloads::AttachmentDownloads(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

QString AttachmentDownloads::targetOf(const QString &fileId, qint64 version, const QString &name) const
{
    // Id "a/b", version 3 and an empty name give "attachments/a_b/3/attachment". The version is a
    // folder of its own, so versions of one file never overwrite each other.
    return m_state.platform().folders.temporary + "/attachments/" + safeAttachmentName(fileId) + "/" +
           QString::number(version) + "/" + safeAttachmentName(name.isEmpty() ? kDefaultName : name);
}

QString AttachmentDownloads::downloadTarget(const FileRecord &file, std::optional<qint64> version) const
{
    return targetOf(file.id(), version.value_or(file.version()), file.name());
}

Task<QString> AttachmentDownloads::download(FileRecord file, std::optional<QString> conversation,
                                            std::optional<qint64> version)
{
    return downloadWithProgress(
        std::move(file),
        {.conversation = std::move(conversation), .version = version, .onProgress = nullptr, .cancellation = nullptr});
}

Task<QString> AttachmentDownloads::downloadWithProgress(FileRecord file, AttachmentDownloadOptions options)
{
    const auto session = m_state.guard();
    session.requireSession();
    const auto api = session.apiPointer();
    const auto archive = m_archive ? m_archive() : nullptr;
    // Taken before the record is fetched. At 0 the archive alone is no reason to fetch the record;
    // size and conversation still can be.
    const qint64 knownVersion = options.version.value_or(file.version());

    const FileRecord metadata = co_await currentRecord(api, file, options.conversation, archive && knownVersion > 0);
    // The version asked for wins, then the current record's, then the given record's. If none is
    // known the result is 0, which rules out the archive and asks the service for no particular
    // version.
    const qint64 version =
        options.version ? *options.version : metadata.optionalVersion().value_or(file.optionalVersion().value_or(0));
    // The conversation in the options only helps decide whether the record is fetched. The one
    // sent with the transfer comes from the record.
    const std::optional<QString> conversation = metadata.media() ? std::nullopt : metadata.conversationId();
    // The record's storage place holds for its own version only, so it is ignored when another
    // version is downloaded.
    bool storedAtEdge = version == metadata.version() && metadata.storageLocation() == kEdgeLocation;
    const QString target = targetOf(file.id(), version, file.name());

    // Held back rather than thrown at once, so that the session check below comes first whether
    // the transfer worked or not.
    std::exception_ptr failure;
    try {
        if (archive && version >= 1)
            co_await fromArchive(archive, file.id(), version, target, conversation, storedAtEdge, options);
        else
            co_await fromService(api, file.id(), version, target, metadata, conversation, storedAtEdge, options);
    } catch (...) {
        failure = std::current_exception();
    }

    // A file of the previous session is never handed to the new one; a download that the change broke off (its
    // folder goes at every sign-out) is told as the change, too.
    if (!session.current()) {
        QFile::remove(target);
        throw StateError("组织已切换，请重新打开文件");
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return target;
}

Task<> AttachmentDownloads::fromService(std::shared_ptr<Api> api, QString fileId, qint64 version, QString target,
                                        FileRecord metadata, std::optional<QString> conversation, bool storedAtEdge,
                                        AttachmentDownloadOptions options)
{
    std::optional<qint64> expectedSize;
    // A size of 0 means unknown here; passing it on as expected would describe an empty file.
    if (metadata.size() > 0)
        expectedSize = metadata.size();
    std::optional<QString> expectedDigest;
    // The record describes its own version only. With version 2 asked for and a record at version
    // 5, the size and digest must come from the history metadata of version 2. A version stored at
    // the edge is looked up there as well, and without this step no digest is expected.
    if (version >= 1 && (storedAtEdge || version != metadata.version())) {
        const HistoryFileMetadata original(
            co_await api->get(ApiPath("history/files") / fileId,
                              {{"version", QString::number(version)}, {"variant", QString("original")}}));
        expectedSize = original.size();
        expectedDigest = original.sha256();
        // The metadata can only add the edge flag, never take it back.
        storedAtEdge = storedAtEdge || original.storageLocation() == kEdgeLocation;
    }
    co_await api->downloadWithProgress(fileId, target, version >= 1 ? std::optional(version) : std::nullopt,
                                       {.attachmentSize = expectedSize,
                                        .cancellation = options.cancellation,
                                        .conversation = conversation,
                                        .expectedDigest = expectedDigest,
                                        .onProgress = options.onProgress,
                                        .storedAtEdge = storedAtEdge});
}

// The given record when it says enough, else the service's current one.
Task<FileRecord> AttachmentDownloads::currentRecord(std::shared_ptr<Api> api, FileRecord file,
                                                    std::optional<QString> conversation, bool archived)
{
    // The given record is used as it is only if all three tests allow it. A file of 8 MiB or more
    // is always looked up again, and so is a 2 MiB file seen in a conversation whose record has no
    // version. A small file without a conversation passes even with its size unknown.
    const bool small = file.size() < kFetchRecordFromBytes;
    const bool complete = !conversation || (file.optionalVersion().value_or(0) >= 1 && file.size() > 0);
    if (!archived && small && complete)
        co_return file;
    co_return FileRecord(co_await api->get(ApiPath("files") / file.id()));
}

Task<> AttachmentDownloads::fromArchive(std::shared_ptr<HistoryFiles> archive, QString fileId, qint64 version,
                                        QString target, std::optional<QString> conversation, bool storedAtEdge,
                                        AttachmentDownloadOptions options)
{
    ObtainOptions obtain{.cancellation = std::nullopt,
                         .conversationId = conversation,
                         .onProgress = nullptr,
                         .storedAtEdge = storedAtEdge};
    if (options.cancellation)
        obtain.cancellation = cancelledTask(options.cancellation);
    if (options.onProgress)
        obtain.onProgress = [progress = options.onProgress](qint64 received, qint64 total) {
            progress(received, total);
        };
    const QString archived = co_await archive->obtain(fileId, version, "original", obtain);
    // The archive may return a path although the download was cancelled meanwhile. Checking here
    // keeps a cancelled download from writing the target.
    if (options.cancellation && options.cancellation->isCancelled())
        throw DownloadCancelled();
    makeFolder(QFileInfo(target).absolutePath());
    co_await copyFileExact(archived, target);
    // The closing report uses the copied length for both numbers, so progress ends complete even
    // if the archive reported nothing on the way.
    const qint64 length = QFileInfo(target).size();
    if (options.onProgress)
        options.onProgress(length, length);
}

Task<bool> AttachmentDownloads::hasDownloaded(FileRecord file, std::optional<qint64> version)
{
    return ready(QFileInfo::exists(downloadTarget(file, version)));
}

Task<bool> AttachmentDownloads::hasPartialDownload(FileRecord file, std::optional<qint64> version)
{
    return ready(QFileInfo::exists(partPath(downloadTarget(file, version))));
}

Task<> AttachmentDownloads::deleteDownloaded(FileRecord file, std::optional<qint64> version)
{
    const QString target = downloadTarget(file, version);
    // Removing a missing file only returns false, so deleting something that was never downloaded
    // is no error.
    QFile::remove(target);
    Api::discardPartialDownload(target);
    return ready();
}

Task<> AttachmentDownloads::discardPartialDownload(FileRecord file, std::optional<qint64> version)
{
    Api::discardPartialDownload(downloadTarget(file, version));
    return ready();
}

Task<> AttachmentDownloads::openLocalCacheDirectory()
{
    if (!m_state.isOrganizationAdmin())
        throw StateError("仅桌面端组织管理员可打开本地缓存目录");
    // The generation is noted before the folder is made and compared after it. If the session or
    // the administrator role has changed, the call ends without opening anything and without an
    // error.
    const quint64 generation = m_state.sessionGeneration();
    const QString folder = m_state.platform().folders.applicationSupport;
    makeFolder(folder);
    if (m_state.sessionGeneration() == generation && m_state.isOrganizationAdmin())
        co_await m_state.platform().opener->openFolder(folder);
}

} // namespace dravik
