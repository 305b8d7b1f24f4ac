// The account's media archive: local copies of the previews and originals of its messages' files, so that they stay
// available after the service has let its copy expire, and so that the user's other devices can fetch them from
// this one. Each archived file lives in the ".media" folder beside the database, named by its archive key; its index
// is the store's "archive:" records. It keeps the previews of every image and video that event sync stores, before
// the events are acknowledged. One exists per session of a human user whose service offers device history.
#pragma once

#include "base/async.h"
#include "core/history/history_file_metadata.h"
#include "core/sync/event_sync.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

class Api;
class LocalStore;

using ProgressHandler = std::function<void(qint64 received, qint64 total)>;

// What a download of an original is asked to do: fetch the version into the destination, reporting progress, and
// give up with Cancelled once `cancelled` is done.
struct OriginalDownload {
    QString fileId;
    qint64 version = 0;
    QString destination;
    std::optional<QString> conversationId;
    std::optional<qint64> attachmentSize;
    bool storedAtEdge = false;
    ProgressHandler onProgress;
    Task<> cancelled;
};

using OriginalDownloader = std::function<Task<>(OriginalDownload download)>;

struct ObtainOptions {
    // Cancels the download of an original when it is done.
    std::optional<Task<>> cancellation;
    std::optional<QString> conversationId;
    ProgressHandler onProgress;
    bool storedAtEdge = false;
};

class HistoryFiles : public QObject {
public:
    using IsCurrent = std::function<bool()>;

    static constexpr int kPreviewBatch = 500;
    static inline const QString kStoppedText = "组织已切换，文件同步已停止";
    static inline const QString kExpiredText = "服务器原件已过期，可从其他设备同步已下载的副本";
    static inline const QString kCheckFailedText = "文件校验失败，请重新同步";

    // `isCurrent` is true while the session the archive was made for is the current one.
    HistoryFiles(std::shared_ptr<Api> api, std::shared_ptr<LocalStore> store, IsCurrent isCurrent,
                 QObject *parent = nullptr);
    ~HistoryFiles() override;

    // Originals come through the resumable download; without one set, they can't be fetched.
    void setOriginalDownloader(OriginalDownloader downloader) { m_downloader = std::move(downloader); }

    // Loads the index.
    Task<> initialize();

    // The index knows the file; the disk is not looked at.
    bool contains(const QString &fileId, qint64 version, const QString &variant) const;
    // The archived file when it is there with its recorded length. Fails with a StateError once stopped.
    std::optional<QString> cached(const QString &fileId, qint64 version, const QString &variant) const;
    // The service's description; one that names another file, version or variant fails the check.
    Task<HistoryFileMetadata> metadata(QString fileId, qint64 version, QString variant);
    // The archived file, fetched, verified and installed when it is missing. Callers for one file share one fetch.
    Task<QString> obtain(QString fileId, qint64 version, QString variant, ObtainOptions options = {});
    // Verifies a complete file by its length and digest and moves it into the archive. On a failed check, a
    // FormatError, the file is left where it was.
    Task<> install(HistoryFileMetadata metadata, QString file);

    QString folder() const;
    QString fileFor(const QString &fileId, qint64 version, const QString &variant) const;
    // Fails with a StateError once stopped or when the session is no longer current.
    void check() const;

    // Queues one pass over the stored events not yet looked at, after those queued before; fails with its error.
    Task<> archivePreviews();
    // For event sync, which waits for a pass before each catch-up and each acknowledgement.
    EventSync::Prefetch prefetchHook();

    // For good: waits for the service fail, original downloads are cancelled, and nothing new is recorded.
    void stop();
    bool isStopped() const { return m_stopped; }

private:
    Task<QString> fetch(QString fileId, qint64 version, QString variant, ObtainOptions options);
    Task<> transfer(HistoryFileMetadata metadata, QString incoming, ObtainOptions options, Task<> cancelled);
    Task<> queuedPass(Task<> previous);
    Task<> pass();
    Task<> prefetchEvent(QByteArray payload);
    bool isSkippable(const std::exception_ptr &failure) const;

    template <class T>
    Task<T> untilStopped(Task<T> work);

    std::shared_ptr<Api> m_api;
    std::shared_ptr<LocalStore> m_store;
    IsCurrent m_isCurrent;
    OriginalDownloader m_downloader;

    QHash<QString, HistoryFileMetadata> m_index;
    InFlightMap<QString, QString> m_inFlight;
    QHash<quint64, Completer<>> m_cancellations;
    quint64 m_lastCancellation = 0;
    bool m_stopped = false;
    Completer<> m_stopSignal;
    Task<> m_prefetchChain = ready();
};

} // namespace dravik
