// Api's resumable downloads: the edge route, the HEAD probe, ranged and whole transfers, and the verified install.
#include "core/api/api.h"

#include "core/api/transport_errors.h"

#include "base/background.h"
#include "base/clock.h"
#include "base/digest.h"
#include "base/files.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>

namespace dravik {
namespace {

const QString kRangeMismatchText = "附件版本或分段范围不匹配，请重试";
const QString kSizeMismatchText = "附件大小不匹配";

// Destinations of the main-service downloads under way, in the whole process: one download at a time may write
// beside a destination. Only the UI thread touches it.
QSet<QString> &activeDestinations()
{
    static QSet<QString> active;
    return active;
}

// Holds a destination for as long as it lives. When the constructor throws, the destructor doesn't
// run, so a refused second download leaves the first one's entry in place.
class DestinationReservation {
public:
    explicit DestinationReservation(const QString &destination)
        : m_key(destinationKey(destination))
    {
        if (activeDestinations().contains(m_key))
            throw StateError("此附件正在下载到同一位置");
        activeDestinations().insert(m_key);
    }
    ~DestinationReservation() { activeDestinations().remove(m_key); }
    Q_DISABLE_COPY_MOVE(DestinationReservation)

private:
    QString m_key;
};

// One step's deadline, cancelled with DownloadCancelled as soon as the user cancels.
class DownloadWatch {
public:
    DownloadWatch(std::shared_ptr<DownloadCancellation> cancellation, Duration idleLimit)
        : m_deadline(std::make_shared<HttpDeadline>(idleLimit, HttpDeadline::IdleBody::Limited))
        , m_cancellation(std::move(cancellation))
    {
        if (m_cancellation) {
            // The listener holds the deadline weakly: it must not keep alive a deadline whose step
            // has ended.
            m_listener = m_cancellation->addListener([deadline = std::weak_ptr(m_deadline)] {
                if (const auto live = deadline.lock())
                    live->cancel(DownloadCancelled());
            });
        }
    }
    ~DownloadWatch()
    {
        // One cancellation serves many steps in turn, so each step takes its listener away again;
        // otherwise they would pile up over a long download.
        if (m_cancellation)
            m_cancellation->removeListener(m_listener);
    }
    Q_DISABLE_COPY_MOVE(DownloadWatch)

    HttpDeadline &deadline() const { return *m_deadline; }

private:
    std::shared_ptr<HttpDeadline> m_deadline;
    std::shared_ptr<DownloadCancellation> m_cancellation;
    DownloadCancellation::ListenerId m_listener = 0;
};

bool isCancelled(const std::shared_ptr<DownloadCancellation> &cancellation)
{
    // A download without a cancellation object counts as not cancelled.
    return cancellation && cancellation->isCancelled();
}

void report(const DownloadProgress &onProgress, qint64 received, std::optional<qint64> total)
{
    if (onProgress)
        onProgress(received, total);
}

// A broken network, a time-out or a cancellation: what is on disk may serve the next attempt.
bool isTransient(const std::exception_ptr &error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. Whatever isn't listed, such
    // as a wrong size or digest, gives false and costs the partial file.
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError &) {
        return true;
    } catch (const TransportError &) {
        return true;
    } catch (const Cancelled &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The answer's head is there, or the network failed before it.
int answeredStatus(const QNetworkReply &reply, const HttpDeadline &deadline)
{
    // Qt sets this attribute once an HTTP status has arrived. Without it the specific transport
    // failure is thrown if there is one, else the general one below.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throwOnTransportFailure(reply, deadline);
        throw TransportError("网络连接失败，请检查网络后重试");
    }
    return status.toInt();
}

std::optional<QByteArray> header(const QNetworkReply &reply, const QByteArray &name)
{
    // Keeps a header that is absent apart from one that is present but empty.
    if (!reply.hasRawHeader(name))
        return std::nullopt;
    return reply.rawHeader(name);
}

std::optional<qint64> declaredLength(const QNetworkReply &reply)
{
    bool valid = false;
    // An absent header becomes an empty string, which toLongLong refuses, so absent, malformed and
    // negative lengths all read as unknown.
    const qint64 length = header(reply, "content-length").value_or(QByteArray()).trimmed().toLongLong(&valid);
    if (!valid || length < 0)
        return std::nullopt;
    return length;
}

void writeChunk(QFile &file, const QByteArray &chunk)
{
    // A short write, as on a full disk, counts as a failure; otherwise later chunks would land at
    // the wrong place.
    if (file.write(chunk) != chunk.size())
        throw fileError(file);
}

// Verifies the file off the UI thread, then moves it into place in one step.
Task<> installDownload(QString source, QString destination, std::shared_ptr<DownloadCancellation> cancellation,
                       std::optional<QString> expectedDigest)
{
    if (expectedDigest) {
        // The path is captured by value because the work runs outside this coroutine. The digest
        // is compared as text, so the expected one must be lower-case hex.
        const QString digest = co_await runInBackground([source] { return sha256OfFile(source); });
        if (digest != *expectedDigest)
            throw FormatError("文件校验失败，请重新下载");
    }
    // Hashing a large file takes time in which the user may cancel; this is the last point at
    // which the old destination is still untouched.
    if (isCancelled(cancellation))
        throw DownloadCancelled();
    replaceFile(source, destination);
}

// Has no parent: the caller owns it. Redirects stay manual, so a 3xx answer reaches downloadWhole
// and fails there, and the edge token doesn't follow it.
QNetworkAccessManager *newEdgeClient()
{
    auto *client = new QNetworkAccessManager();
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return client;
}

} // namespace

Task<> Api::downloadWithProgress(QString fileId, QString destination, std::optional<qint64> version,
                                 DownloadOptions options)
{
    const ApiPath path = ApiPath("files") / fileId / "content";
    ApiQuery query;
    if (version)
        query.append({"version", QString::number(*version)});
    // Takes a copy of the token. Later steps compare it with m_token, so that a download begun
    // under one login doesn't go on under another.
    DownloadJob job{
        .url = {},
        .destination = destination,
        .token = m_token,
        .expectedDigest = options.expectedDigest,
        .attachmentSize = options.attachmentSize,
        .cancellation = options.cancellation,
        .onProgress = options.onProgress,
    };
    // An unknown size counts as 0 and so goes to the service, unless the version is held at the
    // edge. A file of exactly 8 MiB qualifies.
    const bool edgeWorthy = options.conversation && !options.conversation->isEmpty() && m_token && version &&
                            *version > 0 &&
                            (options.storedAtEdge || options.attachmentSize.value_or(0) >= kEdgeThresholdBytes);
    if (edgeWorthy && co_await downloadFromEdge(job, path, query, *options.conversation, options.storedAtEdge))
        co_return;

    // Reached when the edge wasn't tried or had nothing to give. The service doesn't hold such a
    // version, so there is nowhere else to turn.
    if (options.storedAtEdge)
        throw ApiException(503, "edge_unavailable", "附件存储节点暂时不可用，请重试");
    // Waiting for the edge may have outlasted the login.
    if (m_token != job.token)
        throw DownloadCancelled();
    job.url = uri(path, query);
    co_await downloadFromService(std::move(job));
}

// True when the edge delivered the file; false when the service itself is to be asked.
Task<bool> Api::downloadFromEdge(DownloadJob job, ApiPath path, ApiQuery query, QString conversation, bool storedAtEdge)
{
    // The token is present here, because the caller asks the edge only when there is one.
    const auto session = co_await attachmentSession(conversation, *job.token, job.cancellation);
    // The session can ask for more than the general threshold: with a minimumBytes of 16 MiB, a 10
    // MiB file goes to the service. For a version held at the edge the size doesn't matter.
    if (!session || (!storedAtEdge && job.attachmentSize.value_or(0) < session->minimumBytes))
        co_return false;
    QByteArray address = session->baseUrl.toEncoded() + path.encoded();
    if (!query.isEmpty())
        address += '?' + encodeQuery(query);
    job.url = QUrl::fromEncoded(address, QUrl::StrictMode);
    // This job is a copy, so the caller's job keeps the service's token for the fallback.
    job.token = session->token;
    // A client of its own, closed when the transfer ends, so the edge's connections never mix with the service's.
    const std::unique_ptr<QNetworkAccessManager> client(newEdgeClient());
    try {
        co_await downloadWhole(job, client.get());
        co_return true;
    } catch (const ApiException &error) {
        // A refused session is forgotten, so the next download asks for a new one. The present
        // download still fails.
        if (error.status() == 401 || error.status() == 403)
            m_attachmentSessions.remove(conversation);
        // Only a 404 for a file the service also holds leads to the fallback. Other failures,
        // network errors included, end the download.
        if (storedAtEdge || error.status() != 404)
            throw;
    }
    co_return false;
}

Task<> Api::downloadFromService(DownloadJob job)
{
    makeFolder(QFileInfo(job.destination).absolutePath());
    // Taken outside the try block on purpose: if the destination is busy, the handler below must
    // not run, as it would delete the partial file of the download already under way.
    const DestinationReservation reservation(job.destination);
    try {
        const auto probe = co_await probeDownload(job.url, job.cancellation);
        // The probe was awaited, and the token may have changed meanwhile.
        if (m_token != job.token)
            throw DownloadCancelled();
        // The caller's digest takes precedence; the probe's is used only when none was given.
        if (!job.expectedDigest && probe)
            job.expectedDigest = probe->contentDigest();
        if (probe && probe->rangesSupported) {
            if (job.attachmentSize && *job.attachmentSize != *probe->length)
                throw FormatError(kSizeMismatchText);
            co_await downloadSegmented(job, *probe);
        } else {
            // A probe that never reached the service says nothing about the partial file: it stays until the whole
            // transfer has settled the matter.
            if (probe)
                discardPartial(job.destination);
            co_await downloadWhole(job, m_transfers);
            // The whole file is in place now, so any older partial file beside it has no further
            // use.
            discardPartial(job.destination);
        }
    } catch (...) {
        // After a transient failure the part and its record stay for the next attempt. After any
        // other they go, since resuming from doubtful bytes would fail again.
        if (!isTransient(std::current_exception()))
            discardPartial(job.destination);
        throw;
    }
}

Task<std::optional<AttachmentSession>> Api::attachmentSession(QString conversation, QString token,
                                                              std::shared_ptr<DownloadCancellation> cancellation)
{
    if (isCancelled(cancellation))
        throw DownloadCancelled();
    // Sessions belong to the token they were obtained under, so a change of token empties the
    // cache.
    if (m_sessionsToken != token) {
        m_sessionsToken = token;
        m_attachmentSessions.clear();
    }
    const QDateTime present = now();
    // Expired sessions are removed before the lookup, so contains() can't find one of them.
    m_attachmentSessions.removeIf([&](const auto &entry) { return entry.value().expiresAt <= present; });
    if (m_attachmentSessions.contains(conversation))
        co_return m_attachmentSessions.value(conversation);

    // Stays empty after a 404, which is reported as "no edge". That result isn't cached, so the
    // next download asks again.
    std::optional<QJsonObject> answer;
    try {
        answer = co_await withDeadline<QJsonObject>(kStandardLimit, [&](auto deadline) {
            return requestAttachmentSession(deadline, conversation, cancellation);
        });
    } catch (const ApiException &error) {
        // The conversation has no edge.
        if (error.status() != 404)
            throw;
    }
    // Checked before the cache is written: otherwise a session obtained under the old token could
    // be stored among those of the new one.
    if (m_token != token || isCancelled(cancellation))
        throw DownloadCancelled();
    if (!answer)
        co_return std::nullopt;
    const auto session = AttachmentSession::parse(*answer, conversation);
    if (!session)
        throw FormatError("附件传输会话无效");
    m_attachmentSessions.insert(conversation, *session);
    co_return session;
}

// Ties the user's cancellation to a deadline that withDeadline created, as DownloadWatch does for
// a deadline of its own.
Task<QJsonObject> Api::requestAttachmentSession(std::shared_ptr<HttpDeadline> deadline, QString conversation,
                                                std::shared_ptr<DownloadCancellation> cancellation)
{
    DownloadCancellation::ListenerId listener = 0;
    if (cancellation) {
        listener = cancellation->addListener([weak = std::weak_ptr(deadline)] {
            if (const auto live = weak.lock())
                live->cancel(DownloadCancelled());
        });
    }
    // Runs on every way out, exceptions included, so the listener doesn't outlast the request.
    const auto forget = qScopeGuard([&] {
        if (cancellation)
            cancellation->removeListener(listener);
    });
    const Outgoing outgoing =
        jsonRequest("POST", uri(ApiPath("attachment-sessions")), OrderedJson{{"conversation_id", conversation}});
    // Uses exchangeOnce, so redirects are not followed: a 3xx falls under the check below and
    // fails like an error status.
    const ApiAnswer answer = co_await exchangeOnce(deadline, m_client, outgoing, nullptr);
    if (answer.status < 200 || answer.status > 299)
        throw ApiException(answer.status, "session_unavailable", "附件传输服务不可用");
    co_return decode(answer);
}

QNetworkRequest Api::downloadRequest(const DownloadJob &job, QList<std::pair<QByteArray, QByteArray>> headers) const
{
    // The token comes from the job and not from m_token, which lets the same code serve the edge
    // with its session token.
    if (job.token)
        headers.prepend({"Authorization", "Bearer " + job.token->toUtf8()});
    return prepare(Outgoing{.method = "GET", .url = job.url, .headers = headers, .payload = {}, .stream = nullptr});
}

// Has three outcomes besides failing: nothing when the network gave no usable answer, an empty
// probe when the service answered without a 200, and a filled one otherwise. The first keeps the
// partial file for now; the second leads to a whole transfer and discards it.
Task<std::optional<DownloadProbe>> Api::probeDownload(QUrl url, std::shared_ptr<DownloadCancellation> cancellation)
{
    DownloadJob job{.url = url,
                    .destination = {},
                    .token = m_token,
                    .expectedDigest = {},
                    .attachmentSize = {},
                    .cancellation = cancellation,
                    .onProgress = nullptr};
    try {
        const DownloadWatch watch(cancellation, kProbeIdleLimit);
        watch.deadline().check();
        const ReplyHandle reply(co_await watch.deadline().sendDownload(m_transfers, downloadRequest(job, {}), "HEAD"));
        const int status = answeredStatus(*reply.get(), watch.deadline());
        // These answers end the download here. Others, such as a 405 to the HEAD, only rule out
        // ranges, and the GET is still tried.
        if (status == 401 || status == 403 || status == 404 || status == 410 || (status >= 300 && status <= 399))
            throw ApiException(status, "download_failed", "无法读取附件");
        co_await watch.deadline().consume(reply.get(), [](const QByteArray &) {});
        if (status != 200)
            co_return DownloadProbe();
        co_return DownloadProbe::fromHeaders(header(*reply.get(), "content-length"),
                                             header(*reply.get(), "accept-ranges"), header(*reply.get(), "etag"));
    } catch (const DownloadCancelled &) {
        // This handler and the next must come before the one for Error, which would turn a
        // cancellation or a refusal into "no answer".
        throw;
    } catch (const ApiException &) {
        throw;
    } catch (const Error &) {
        // A cancellation can surface as another error, so the flag is asked before the error is
        // put down to the network.
        if (isCancelled(cancellation))
            throw DownloadCancelled();
    }
    co_return std::nullopt;
}

// Fetches the file in ranges of 4 MiB into a part file beside the destination, then installs it.
// The probe must carry a length and an etag.
Task<> Api::downloadSegmented(DownloadJob job, DownloadProbe probe)
{
    const qint64 length = *probe.length;
    const QString part = partPath(job.destination);
    const QString record = resumeRecordPath(job.destination);
    const DownloadResumeRecord wanted{
        .url = job.url.toString(QUrl::FullyEncoded), .etag = *probe.etag, .length = length};

    qint64 offset = 0;
    // Resuming needs the same URL, etag and length as recorded; a part from another version would
    // otherwise be continued with foreign bytes.
    if (QFileInfo::exists(part) && QFileInfo::exists(record) && DownloadResumeRecord::read(record) == wanted)
        offset = QFileInfo(part).size();
    // A part that already holds the whole length is fetched again.
    if (offset < 0 || offset >= length)
        offset = 0;
    if (offset == 0) {
        // The part is emptied before the record is written. In the other order, a crash in between
        // would leave old bytes beside a record that vouches for them.
        writeFile(part, {});
        writeFile(record, wanted.bytes());
    }
    report(job.onProgress, offset, length);

    while (offset < length) {
        if (isCancelled(job.cancellation))
            throw DownloadCancelled();
        const qint64 first = offset;
        // The end is inclusive, as in the Range header. For 10 MiB the ranges are 0–4194303,
        // 4194304–8388607 and 8388608–10485759.
        const qint64 end = std::min(offset + kRangeBytes, length) - 1;
        qint64 start = offset;
        for (int attempt = 0;; ++attempt) {
            if (m_token != job.token)
                throw DownloadCancelled();
            // Kept for after the handlers, because co_await is not allowed inside a catch block
            // and the retry has to wait.
            std::exception_ptr failure;
            try {
                // The result is the next offset to fetch. When the service answered with the whole
                // file, it equals the length and ends the outer loop too.
                offset = co_await fetchRange(job, start, end, length, *probe.etag);
                break;
            } catch (const TimeoutError &) {
                failure = std::current_exception();
            } catch (const TransportError &) {
                failure = std::current_exception();
            }
            // Attempts count from 0, so a range gets four tries, with waits of 200, 400 and 600 ms
            // between them. Failures of other types aren't retried.
            if (attempt >= kRangeRetries)
                std::rethrow_exception(failure);
            co_await delay(kRangeRetryStep * (attempt + 1));
            // Bytes that arrived before the break are kept. After a broken whole answer the part
            // may be shorter than first, and the next request then starts there.
            start = QFileInfo::exists(part) ? QFileInfo(part).size() : 0;
            // The part already reaches past this range, so there is nothing left to ask for from
            // start to end. It is cut back to the range's first byte, and the range is fetched
            // again.
            if (start > end) {
                QFile::resize(part, first);
                start = first;
            }
        }
    }

    if (QFileInfo(part).size() != length)
        throw FileError("下载未完成，请重试");
    co_await installDownload(part, job.destination, job.cancellation, job.expectedDigest);
    // Comes after the install: if that is interrupted, the record still matches the part.
    QFile::remove(record);
}

// Fetches the bytes from start to end, both included, and returns the offset after the last byte
// written. A 200 in place of a 206 replaces the part with the whole file.
Task<qint64> Api::fetchRange(DownloadJob job, qint64 start, qint64 end, qint64 total, QByteArray etag)
{
    const DownloadWatch watch(job.cancellation, kDownloadIdleLimit);
    HttpDeadline &deadline = watch.deadline();
    deadline.check();
    const QByteArray range = "bytes=" + QByteArray::number(start) + '-' + QByteArray::number(end);
    // With If-Range the service sends the range only while the etag still matches, and otherwise
    // the whole current file, which the checks below then compare.
    const ReplyHandle reply(
        co_await deadline.sendDownload(m_transfers, downloadRequest(job, {{"Range", range}, {"If-Range", etag}})));
    const int status = answeredStatus(*reply.get(), deadline);
    const bool whole = status == 200;
    if (status != 200 && status != 206)
        throw ApiException(status, "download_failed", "下载分段失败");

    // For start 0 and end 4194303 this is 4194304 bytes; for a whole answer it is the full length.
    const qint64 expected = whole ? total : end - start + 1;
    const QByteArray wantedRange =
        "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) + '/' + QByteArray::number(total);
    const auto answeredEtag = header(*reply.get(), "etag");
    const auto length = declaredLength(*reply.get());
    // Content-Range must match to the letter on a 206. The etag and the length may be absent
    // there, but must not contradict what was asked for.
    if ((!whole && header(*reply.get(), "content-range") != wantedRange) || (answeredEtag && *answeredEtag != etag) ||
        (length && *length != expected))
        throw FormatError(kRangeMismatchText);
    // Without an etag, nothing ties a whole answer to the version being downloaded.
    if (whole && !answeredEtag)
        throw FormatError("附件版本已变化，请重试");

    QFile file(partPath(job.destination));
    qint64 position = whole ? 0 : start;
    if (whole) {
        openFile(file, QIODevice::WriteOnly | QIODevice::Truncate);
    } else {
        openFile(file, QIODevice::WriteOnly | QIODevice::Append);
        // Appending is right only at the range's first byte.
        if (file.size() != start && !file.resize(start))
            throw fileError(file);
    }
    // After a whole answer the position starts again at 0, so the reported progress can go
    // backwards.
    report(job.onProgress, position, total);
    const qint64 limit = whole ? total : end + 1;
    co_await deadline.consume(reply.get(), [&](const QByteArray &chunk) {
        // Tested before writing, so the part doesn't grow past what was asked for.
        if (position + chunk.size() > limit)
            throw FormatError("附件分段超长");
        writeChunk(file, chunk);
        position += chunk.size();
        report(job.onProgress, position, total);
    });
    throwOnTransportFailure(*reply.get(), deadline);
    // The part's size on disk decides where the next range or a later resume starts, so buffered
    // bytes must be out before success is reported.
    if (!file.flush())
        throw fileError(file);
    deadline.check();
    // A body that ends early without a network error is a FormatError, so it isn't retried, and
    // downloadFromService discards the part.
    if (position != limit)
        throw FormatError("附件分段长度不匹配");
    co_return position;
}

// Fetches the file in one request, with no resuming: the temporary folder and its content go when
// this ends, whatever the outcome.
Task<> Api::downloadWhole(DownloadJob job, QNetworkAccessManager *client)
{
    const QString folder = QFileInfo(job.destination).absolutePath();
    makeFolder(folder);
    // Made inside the destination's folder, so the final move stays on one file system and needs
    // no copying.
    const QTemporaryDir temporary(folder + "/.download-XXXXXX");
    if (!temporary.isValid())
        throw FileError("无法创建临时下载目录");
    const QString body = temporary.filePath("body");

    const DownloadWatch watch(job.cancellation, kDownloadIdleLimit);
    HttpDeadline &deadline = watch.deadline();
    deadline.check();
    const ReplyHandle reply(co_await deadline.sendDownload(client, downloadRequest(job, {})));
    const int status = answeredStatus(*reply.get(), deadline);
    if (status != 200)
        throw ApiException(status, "download_failed", "附件读取失败");
    // The declared length comes first and the caller's size stands in for it. With neither, the
    // length stays unknown and the later length checks are skipped.
    const std::optional<qint64> expected =
        declaredLength(*reply.get()) ? declaredLength(*reply.get()) : job.attachmentSize;
    // Finds a wrong size before any byte is stored.
    if (job.attachmentSize && expected != job.attachmentSize)
        throw FormatError(kSizeMismatchText);

    QFile file(body);
    openFile(file, QIODevice::WriteOnly);
    qint64 received = 0;
    report(job.onProgress, 0, expected);
    co_await deadline.consume(reply.get(), [&](const QByteArray &chunk) {
        received += chunk.size();
        // The chunk is counted before it is written, so one that overshoots the length doesn't
        // reach the disk.
        if (expected && received > *expected)
            throw FormatError(kSizeMismatchText);
        writeChunk(file, chunk);
        report(job.onProgress, received, expected);
    });
    throwOnTransportFailure(*reply.get(), deadline);
    if (expected && received != *expected)
        throw FormatError(kSizeMismatchText);
    if (!file.flush())
        throw fileError(file);
    deadline.check();
    // Closed before the install reads the file again and moves it, since Windows won't rename a
    // file that is still open.
    file.close();
    co_await installDownload(body, job.destination, job.cancellation, job.expectedDigest);
}

} // namespace dravik
