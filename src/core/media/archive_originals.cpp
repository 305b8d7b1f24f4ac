/*
 * Builds the function through which the archive fetches an original from the service. Each call
 * makes its own cancellation object, starts a side task that trips it when the caller's cancelled
 * task ends, and then awaits the API transfer. The two ways of cancelling, a task and a listener
 * object, meet here.
 */
#include "core/media/archive_originals.h"

namespace dravik {
namespace {

Task<> cancelWhenDone(Task<> cancelled, std::shared_ptr<DownloadCancellation> cancellation)
{
    co_await settled(std::move(cancelled));
    cancellation->cancel();
}

Task<> downloadOriginal(std::shared_ptr<Api> api, OriginalDownload download)
{
    const auto cancellation = std::make_shared<DownloadCancellation>();
    cancelWhenDone(download.cancelled, cancellation);
    DownloadProgress progress;
    if (download.onProgress) {
        progress = [report = download.onProgress](qint64 received, std::optional<qint64> total) {
            // The archive's callback needs a total, so an unknown one is given as the bytes
            // received: 300 bytes of an unknown size are reported as 300 of 300.
            report(received, total.value_or(received));
        };
    }
    co_await api->downloadWithProgress(download.fileId, download.destination, download.version,
                                       {.attachmentSize = download.attachmentSize,
                                        .cancellation = cancellation,
                                        .conversation = download.conversationId,
                                        .expectedDigest = std::nullopt,
                                        .onProgress = progress,
                                        .storedAtEdge = download.storedAtEdge});
}

} // namespace

OriginalDownloader resumableOriginals(std::shared_ptr<Api> api)
{
    return [api](OriginalDownload download) { return downloadOriginal(api, std::move(download)); };
}

} // namespace dravik
