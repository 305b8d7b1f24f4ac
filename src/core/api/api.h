// The one object through which the application talks HTTP to its service.
//
// It turns a server address and an optional bearer token into JSON calls under "/v1", bounds every exchange in
// time, and turns failure answers into ApiException. Transfers (uploads and downloads) go through a network
// manager of their own, so that long transfers never hold up a JSON call. Certificates are always verified, against
// the system's authorities and those in the file that SSL_CERT_FILE names.
#pragma once

#include "core/api/api_path.h"
#include "core/api/download_cancellation.h"
#include "core/api/download_parts.h"
#include "core/api/http_deadline.h"

#include "base/async.h"
#include "base/record.h"
#include "base/units.h"

#include <QHash>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QUrl>

#include <memory>
#include <optional>

namespace dravik {

// An answer, read whole.
struct ApiAnswer {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first value of a header, whose name is compared without case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

// One page of a conversation's messages, in the order received.
struct MessagePage {
    bool hasMore = false;
    QList<QJsonObject> items;
};

struct MessagePageQuery {
    std::optional<qint64> afterSeq;
    std::optional<qint64> beforeSeq;
    bool backwards = false;
};

// The text fields of an upload; each is sent only when given.
struct UploadFields {
    std::optional<QString> fileId;
    std::optional<QString> mediaKind;
    std::optional<QString> parent;
    std::optional<QString> uploadRequestId;
};

// Bytes received so far, and the whole length when it is known.
using DownloadProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

struct DownloadOptions {
    // The length the caller expects.
    std::optional<qint64> attachmentSize;
    std::shared_ptr<DownloadCancellation> cancellation;
    // The conversation the file belongs to; only then may an edge node serve it.
    std::optional<QString> conversation;
    // Lower-case hex SHA-256.
    std::optional<QString> expectedDigest;
    DownloadProgress onProgress;
    // The version is held by the edge node alone.
    bool storedAtEdge = false;
};

class Api : public QObject {
    Q_OBJECT

public:
    static constexpr Duration kStandardLimit = 30s;
    static constexpr Duration kDownloadIdleLimit = 300s;
    static constexpr Duration kUploadLimit = 7200s;
    static constexpr qint64 kImageLimitBytes = 2_MiB;
    static constexpr int kMessagePageSize = 20;
    // Smaller files are not worth an edge session.
    static constexpr qint64 kEdgeThresholdBytes = 8_MiB;
    static constexpr qint64 kRangeBytes = 4_MiB;
    static constexpr Duration kProbeIdleLimit = 30s;
    static constexpr int kRangeRetries = 3;
    // The n-th retry of a range waits n times this.
    static constexpr Duration kRangeRetryStep = 200ms;

    explicit Api(const QString &server, QObject *parent = nullptr);
    ~Api() override;

    // The address given, without trailing "/".
    const QString &server() const { return m_server; }
    const std::optional<QString> &token() const { return m_token; }
    // A call already under way keeps the header it was built with.
    void setToken(std::optional<QString> token) { m_token = std::move(token); }

    // server + "/v1" + path, with the query when one is given.
    QUrl uri(const ApiPath &path, const ApiQuery &query = {}) const;
    // server + path, for the public download area.
    QUrl publicUri(const ApiPath &path) const;
    // uri() with "https" turned into "wss" and any other scheme into "ws".
    QUrl socketUri(const ApiPath &path, const ApiQuery &query = {}) const;
    // What every connection to the service trusts; WebSockets use it too.
    const QSslConfiguration &tls() const { return m_tls; }

    // One JSON call. Methods: GET, POST, PATCH, PUT, DELETE.
    Task<QJsonObject> request(QByteArray method, ApiPath path, std::optional<OrderedJson> body = std::nullopt,
                              ApiQuery query = {});
    Task<QJsonObject> get(ApiPath path, ApiQuery query = {});
    // The objects under "items" of a GET; a missing or null "items" is empty.
    Task<QList<QJsonObject>> list(ApiPath path, ApiQuery query = {});

    template <class R>
        requires std::derived_from<R, Record>
    Task<QList<R>> list(ApiPath path, ApiQuery query = {})
    {
        co_return toRecords<R>(co_await list(std::move(path), std::move(query)));
    }

    // A GET of publicUri(path) with only "Accept: application/json": no token.
    Task<QJsonObject> publicGet(ApiPath path);

    // The answer's JSON object. Fails with an ApiException for a status of 400 or more, and with a FormatError for
    // a body that isn't JSON (whatever the status) or, on success, isn't an object.
    static QJsonObject decode(const ApiAnswer &answer);

    // A multipart upload to "/files", streamed from disk.
    Task<QJsonObject> upload(QString localPath, std::optional<QString> conversationId, UploadFields fields = {});
    Task<QJsonObject> uploadAvatar(QString localPath);
    // Small images whose size and type are checked while they arrive.
    Task<QByteArray> mediaPreview(QString fileId, qint64 version);
    Task<QByteArray> avatar(QString memberId, QString v);
    Task<MessagePage> messagePage(QString conversationId, MessagePageQuery query = {});

    // Puts one version of a stored file at `destination`, verified, and only ever whole: from the edge node for
    // large files of a conversation, else from the service in ranges that survive a pause or a restart beside the
    // destination, or whole when the service can't give ranges. Fails with DownloadCancelled when cancelled, and
    // when the token changed meanwhile.
    Task<> downloadWithProgress(QString fileId, QString destination, std::optional<qint64> version,
                                DownloadOptions options = {});
    // Forgets a paused download, so the next one starts from the first byte.
    static void discardPartialDownload(const QString &destination) { discardPartial(destination); }

private:
    // Runs the action under a new deadline and bounds the whole of it by `limit`: when the limit passes first, the
    // deadline is cancelled, which aborts the action's requests, and the call fails with a TimeoutError.
    template <class T, class Action>
    Task<T> withDeadline(Duration limit, Action action)
    {
        const auto deadline = std::make_shared<HttpDeadline>(limit);
        return boundedBy(deadline, limit, action(deadline));
    }

    // A request as it is sent again after a redirect.
    struct Outgoing {
        QByteArray method;
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // A write's body: these bytes, or the stream when there is one. A stream is read once: never redirected.
        QByteArray payload;
        std::shared_ptr<QIODevice> stream;
    };
    using ChunkCheck = std::function<void(const QNetworkReply &reply, qint64 received, const QByteArray &chunk)>;

    template <class T>
    static Task<T> boundedBy(std::shared_ptr<HttpDeadline> deadline, Duration limit, Task<T> action);

    Outgoing jsonRequest(const QByteArray &method, const QUrl &url, const std::optional<OrderedJson> &body) const;
    Task<ApiAnswer> exchange(std::shared_ptr<HttpDeadline> deadline, QNetworkAccessManager *client, Outgoing outgoing,
                             ChunkCheck check);
    Task<ApiAnswer> exchangeOnce(std::shared_ptr<HttpDeadline> deadline, QNetworkAccessManager *client,
                                 Outgoing outgoing, ChunkCheck check);
    QNetworkRequest prepare(const Outgoing &outgoing) const;
    Task<QByteArray> boundedImage(ApiPath path, ApiQuery query, QString tooLarge, QList<QByteArray> mediaTypes,
                                  QString badType);
    Task<QJsonObject> sendMultipart(ApiPath path, QList<std::pair<QString, QString>> fields, QString localPath,
                                    std::shared_ptr<HttpDeadline> deadline);

    // What every step of one download needs.
    struct DownloadJob {
        QUrl url;
        QString destination;
        std::optional<QString> token;
        std::optional<QString> expectedDigest;
        std::optional<qint64> attachmentSize;
        std::shared_ptr<DownloadCancellation> cancellation;
        DownloadProgress onProgress;
    };

    Task<bool> downloadFromEdge(DownloadJob job, ApiPath path, ApiQuery query, QString conversation, bool storedAtEdge);
    Task<> downloadFromService(DownloadJob job);
    Task<std::optional<AttachmentSession>> attachmentSession(QString conversation, QString token,
                                                             std::shared_ptr<DownloadCancellation> cancellation);
    Task<QJsonObject> requestAttachmentSession(std::shared_ptr<HttpDeadline> deadline, QString conversation,
                                               std::shared_ptr<DownloadCancellation> cancellation);
    // Nothing when the service couldn't be reached.
    Task<std::optional<DownloadProbe>> probeDownload(QUrl url, std::shared_ptr<DownloadCancellation> cancellation);
    Task<> downloadSegmented(DownloadJob job, DownloadProbe probe);
    Task<qint64> fetchRange(DownloadJob job, qint64 start, qint64 end, qint64 total, QByteArray etag);
    Task<> downloadWhole(DownloadJob job, QNetworkAccessManager *client);
    QNetworkRequest downloadRequest(const DownloadJob &job, QList<std::pair<QByteArray, QByteArray>> headers) const;

    QString m_server;
    std::optional<QString> m_token;
    QSslConfiguration m_tls;
    QNetworkAccessManager *m_client;
    QNetworkAccessManager *m_transfers;
    // Edge sessions by conversation, valid while the token is the one they were obtained under.
    QHash<QString, AttachmentSession> m_attachmentSessions;
    std::optional<QString> m_sessionsToken;
};

template <class T>
Task<T> Api::boundedBy(std::shared_ptr<HttpDeadline> deadline, Duration limit, Task<T> action)
{
    const Completer<T> outcome;
    Timer timer;
    timer.start(limit, [outcome, deadline] {
        outcome.fail(TimeoutError());
        deadline->cancel();
    });
    forwardTo(std::move(action), outcome);
    co_return co_await outcome.task();
}

} // namespace dravik
