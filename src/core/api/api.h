// The one object through which the application talks HTTP to its service.
//
// It turns a server address and an optional bearer token into JSON calls under "/v1", bounds every exchange in
// time, and turns failure answers into ApiException. Transfers (uploads and downloads) go through a network
// manager of their own, so that long transfers never hold up a JSON call. Certificates are always verified, against
// the system's authorities and those in the file that SSL_CERT_FILE names.
#pragma once

#include "core/api/api_path.h"
#include "core/api/http_deadline.h"

#include "base/record.h"
#include "base/units.h"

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

class Api : public QObject {
    Q_OBJECT

public:
    static constexpr Duration kStandardLimit = 30s;
    static constexpr Duration kDownloadIdleLimit = 300s;
    static constexpr Duration kUploadLimit = 7200s;
    static constexpr qint64 kImageLimitBytes = 2_MiB;
    static constexpr int kMessagePageSize = 20;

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

    QString m_server;
    std::optional<QString> m_token;
    QSslConfiguration m_tls;
    QNetworkAccessManager *m_client;
    QNetworkAccessManager *m_transfers;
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
