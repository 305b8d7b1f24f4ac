#include "core/history/history_files.h"

#include "base/background.h"
#include "base/digest.h"
#include "base/files.h"
#include "core/api/api.h"
#include "core/history/media_files.h"
#include "core/records/event_record.h"
#include "core/store/local_store.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace dravik {

namespace {

const QString kIndexPrefix = "archive:";
const QString kPreviewCursorKey = "preview_cursor";
const QString kMessageCreated = "message.created";
const QString kMediaFolderSuffix = ".media";
const QString kIncomingSuffix = ".incoming";
const QStringList kPreviewKinds = {"image", "video"};

// Client errors that say the preview will never be had; the others may pass.
constexpr int kUnauthorized = 401;
constexpr int kRequestTimeout = 408;
constexpr int kTooManyRequests = 429;

template <class T>
Task<T> failWhenDone(Task<> stopSignal)
{
    co_await stopSignal;
    throw StateError(HistoryFiles::kStoppedText);
}

Task<> completeWhenDone(Task<> signal, Completer<> completer)
{
    co_await settled(std::move(signal));
    completer.complete();
}

struct Measured {
    qint64 size = 0;
    QString sha256;
};

} // namespace

HistoryFiles::HistoryFiles(std::shared_ptr<Api> api, std::shared_ptr<LocalStore> store, IsCurrent isCurrent,
                           QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_store(std::move(store))
    , m_isCurrent(std::move(isCurrent))
{
}

HistoryFiles::~HistoryFiles() = default;

template <class T>
Task<T> HistoryFiles::untilStopped(Task<T> work)
{
    return firstOf(std::move(work), failWhenDone<T>(m_stopSignal.task()));
}

Task<> HistoryFiles::initialize()
{
    const auto rows = co_await m_store->metadataWithPrefix(kIndexPrefix);
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        // A damaged row is as good as none: the file is fetched again.
        if (const auto metadata = json::tryParseObject(row.value().toUtf8()))
            m_index.insert(row.key().mid(kIndexPrefix.size()), HistoryFileMetadata(*metadata));
    }
}

bool HistoryFiles::contains(const QString &fileId, qint64 version, const QString &variant) const
{
    return m_index.contains(archiveKey(fileId, version, variant));
}

std::optional<QString> HistoryFiles::cached(const QString &fileId, qint64 version, const QString &variant) const
{
    check();
    const auto found = m_index.constFind(archiveKey(fileId, version, variant));
    if (found == m_index.cend())
        return std::nullopt;
    const QString path = fileFor(fileId, version, variant);
    const QFileInfo file(path);
    if (!file.exists() || file.size() != found->size())
        return std::nullopt;
    check();
    return path;
}

Task<HistoryFileMetadata> HistoryFiles::metadata(QString fileId, qint64 version, QString variant)
{
    const HistoryFileMetadata metadata(co_await m_api->get(
        ApiPath("history/files") / fileId, {{"version", QString::number(version)}, {"variant", variant}}));
    if (metadata.fileId() != fileId || metadata.version() != version || metadata.variant() != variant)
        throw FormatError(kCheckFailedText);
    co_return metadata;
}

Task<QString> HistoryFiles::obtain(QString fileId, qint64 version, QString variant, ObtainOptions options)
{
    return m_inFlight.run(archiveKey(fileId, version, variant),
                          [&] { return fetch(fileId, version, variant, options); });
}

Task<QString> HistoryFiles::fetch(QString fileId, qint64 version, QString variant, ObtainOptions options)
{
    if (const auto found = cached(fileId, version, variant))
        co_return *found;
    const auto metadata = co_await untilStopped(this->metadata(fileId, version, variant));
    check();
    if (metadata.expired())
        throw StateError(kExpiredText);
    const QString target = fileFor(fileId, version, variant);
    const QString incoming = target + kIncomingSuffix;
    co_await runInBackground([folder = folder()] { makeFolder(folder); });

    const Completer<> cancel;
    const quint64 cancellation = ++m_lastCancellation;
    m_cancellations.insert(cancellation, cancel);
    if (options.cancellation)
        completeWhenDone(*options.cancellation, cancel);
    const auto failure = co_await settled(transfer(metadata, incoming, options, cancel.task()));
    m_cancellations.remove(cancellation);
    co_await settled(runInBackground([incoming] { QFile::remove(incoming); }));
    if (failure)
        std::rethrow_exception(failure);
    co_return target;
}

Task<> HistoryFiles::transfer(HistoryFileMetadata metadata, QString incoming, ObtainOptions options, Task<> cancelled)
{
    if (metadata.variant() == kPreviewVariant) {
        const QByteArray bytes = co_await untilStopped(m_api->mediaPreview(metadata.fileId(), metadata.version()));
        check();
        co_await runInBackground([incoming, bytes] { writeFile(incoming, bytes); });
    } else {
        if (!m_downloader)
            throw StateError("暂时无法下载原件");
        co_await m_downloader(OriginalDownload{
            .fileId = metadata.fileId(),
            .version = metadata.version(),
            .destination = incoming,
            .conversationId = options.conversationId,
            .attachmentSize =
                metadata.json().contains(QLatin1StringView("size")) ? std::optional(metadata.size()) : std::nullopt,
            .storedAtEdge = metadata.storedAtEdge().value_or(options.storedAtEdge),
            .onProgress = options.onProgress,
            .cancelled = cancelled,
        });
    }
    co_await install(metadata, incoming);
}

Task<> HistoryFiles::install(HistoryFileMetadata metadata, QString file)
{
    check();
    const Measured measured = co_await runInBackground([file] {
        const QFileInfo info(file);
        if (!info.isFile())
            throw FileError("文件不存在：" + file);
        return Measured{info.size(), sha256OfFile(file)};
    });
    if (measured.size != metadata.size() || measured.sha256 != metadata.sha256())
        throw FormatError(kCheckFailedText);
    check();
    const QString key = archiveKey(metadata.fileId(), metadata.version(), metadata.variant());
    const QString target = fileFor(metadata.fileId(), metadata.version(), metadata.variant());
    co_await runInBackground([file, target, folder = folder()] {
        makeFolder(folder);
        replaceFile(file, target);
    });
    co_await m_store->setMetadata(kIndexPrefix + key, QString::fromUtf8(json::write(metadata.json())));
    m_index.insert(key, metadata);
}

QString HistoryFiles::folder() const
{
    return m_store->path() + kMediaFolderSuffix;
}

QString HistoryFiles::fileFor(const QString &fileId, qint64 version, const QString &variant) const
{
    return folder() + "/" + archiveKey(fileId, version, variant);
}

void HistoryFiles::check() const
{
    if (m_stopped || !m_isCurrent || !m_isCurrent())
        throw StateError(kStoppedText);
}

Task<> HistoryFiles::archivePreviews()
{
    m_prefetchChain = queuedPass(m_prefetchChain);
    return m_prefetchChain;
}

EventSync::Prefetch HistoryFiles::prefetchHook()
{
    return [files = QPointer<HistoryFiles>(this)]() -> std::optional<Task<>> {
        if (!files)
            return std::nullopt;
        return files->archivePreviews();
    };
}

void HistoryFiles::stop()
{
    m_stopped = true;
    m_stopSignal.complete();
    for (const auto &cancel : std::as_const(m_cancellations))
        cancel.complete();
}

Task<> HistoryFiles::queuedPass(Task<> previous)
{
    co_await settled(std::move(previous));
    co_await pass();
}

Task<> HistoryFiles::pass()
{
    while (true) {
        check();
        bool valid = false;
        const qint64 position = (co_await m_store->metadata(kPreviewCursorKey)).value_or("0").toLongLong(&valid);
        const auto events = co_await m_store->eventsAfter(valid ? position : 0, kPreviewBatch);
        if (events.isEmpty())
            co_return;
        for (const auto &event : events)
            co_await prefetchEvent(event.payload);
        check();
        co_await m_store->setMetadata(kPreviewCursorKey, QString::number(events.last().id));
    }
}

Task<> HistoryFiles::prefetchEvent(QByteArray payload)
{
    const auto object = json::tryParseObject(payload);
    if (!object)
        co_return;
    const EventRecord event(*object);
    if (event.type() != kMessageCreated || !object->value(QLatin1StringView("data")).isObject())
        co_return;
    for (const auto &file : mediaFiles(event.data(), kPreviewKinds)) {
        const auto failure = co_await settled(obtain(file.fileId, file.version, kPreviewVariant));
        if (failure && !isSkippable(failure))
            std::rethrow_exception(failure);
    }
}

// A preview that can never be had is passed over, or it would hold event sync up for good. What may pass (the
// network, the service's own failures, the disk) fails the pass, which then starts again at the same batch.
bool HistoryFiles::isSkippable(const std::exception_ptr &failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        const int status = error.status();
        return status >= 400 && status < 500 && status != kUnauthorized && status != kRequestTimeout &&
               status != kTooManyRequests;
    } catch (const FormatError &) {
        return true;
    } catch (const StateError &) {
        return !m_stopped && m_isCurrent && m_isCurrent();
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace dravik
