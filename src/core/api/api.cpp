/*
 * Builds requests for the service, sends them and turns the answers into JSON objects or
 * exceptions. A call goes from jsonRequest through withDeadline to exchange, which runs
 * exchangeOnce for each hop, and the final answer ends in decode. Redirects are followed here and
 * not by Qt, because each hop has to decide whether the token may travel on. The deadline is
 * shared by all hops of a call, so redirects don't extend its time.
 */
#include "core/api/api.h"
#include "core/api/service_request.h"

#include "core/api/streamed_body.h"
#include "core/api/transport_errors.h"

#include "base/async.h"
#include "base/json.h"

#include <QNetworkReply>
#include <QStringDecoder>

namespace dravik {
namespace {

constexpr int kMaxRedirects = 5;

// Wider than isFollowable on purpose: a 304 or 300 counts as a redirect here, can't be followed,
// and so ends as an ApiException in exchange.
bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

bool isFollowable(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &first, const QUrl &second)
{
    const auto port = [](const QUrl &url) { return url.port(url.scheme() == "https" ? 443 : 80); };
    return first.scheme() == second.scheme() && first.host() == second.host() && port(first) == port(second);
}

QString failureText(int status)
{
    return QString("请求失败（%1）").arg(status);
}

// The authorities in the file that SSL_CERT_FILE names join the system's. Added from a path, they leave Qt looking
// the system's up in their folders as a handshake needs them; naming them as certificates would make it read and
// keep all of them (a tenth of a second and over a megabyte).
QSslConfiguration trustedConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    const QString extra = qEnvironmentVariable("SSL_CERT_FILE");
    // FixedString takes the path literally; a "*" or "[" in it is not treated as a pattern.
    if (!extra.isEmpty())
        configuration.addCaCertificates(extra, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    return configuration;
}

QNetworkAccessManager *newClient(QObject *owner)
{
    auto *client = new QNetworkAccessManager(owner);
    // Without this Qt would follow redirects itself, and exchange would not see them or get to
    // drop the token.
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return client;
}

// The body as text: UTF-8 for JSON without a charset, the named charset when it is known, Latin-1 otherwise.
QString bodyText(const ApiAnswer &answer)
{
    const QByteArray type = answer.header("content-type").value_or(QByteArray());
    const QList<QByteArray> pieces = type.split(';');
    // Splitting an empty header still gives one empty piece, so first() has something to return
    // when there is no content type.
    const QByteArray mediaType = pieces.first().trimmed().toLower();
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray parameter = pieces[i].trimmed();
        // The 8 is the length of "charset=". Quotes are removed, so charset="utf-8" gives utf-8;
        // if the parameter is repeated, the last one counts.
        if (parameter.toLower().startsWith("charset="))
            charset = parameter.mid(8).trimmed().replace("\"", "");
    }
    // Latin-1 stays in place when neither branch below applies, which includes JSON that names a
    // charset Qt doesn't know.
    QStringDecoder decoder(QStringDecoder::Latin1);
    if (mediaType == "application/json" && !charset)
        decoder = QStringDecoder(QStringDecoder::Utf8);
    else if (charset && QStringDecoder(charset->constData()).isValid())
        decoder = QStringDecoder(charset->constData());
    // decode() converts only when its result becomes a QString, so the type must be spelled out:
    // with auto, hasError() would be asked before anything was decoded.
    const QString text = decoder.decode(answer.body);
    if (decoder.hasError())
        throw FormatError(QString("服务器返回的文字编码无效（%1）").arg(answer.status));
    return text;
}

} // namespace

std::optional<QByteArray> ApiAnswer::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

Api::Api(const QString &server, QObject *parent)
    : QObject(parent)
    , m_server(QString(server).remove(QRegularExpression("/+\\z")))
    , m_tls(trustedConfiguration())
    , m_client(newClient(this))
    , m_transfers(newClient(this))
{
}

Api::~Api() = default;

QUrl Api::uri(const ApiPath &path, const ApiQuery &query) const
{
    // Strict parsing gives an invalid URL for a malformed address, where the tolerant mode would
    // quietly repair it.
    QByteArray address = m_server.toUtf8() + "/v1" + path.encoded();
    if (!query.isEmpty())
        address += '?' + encodeQuery(query);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QUrl Api::publicUri(const ApiPath &path) const
{
    return QUrl::fromEncoded(m_server.toUtf8() + path.encoded(), QUrl::StrictMode);
}

QUrl Api::socketUri(const ApiPath &path, const ApiQuery &query) const
{
    QUrl url = uri(path, query);
    url.setScheme(url.scheme() == "https" ? "wss" : "ws");
    return url;
}

// The token is copied into the headers here, once per call. The JSON content type is sent even
// without a body; only the charset is left out then.
Api::Outgoing Api::jsonRequest(const QByteArray &method, const QUrl &url, const std::optional<OrderedJson> &body) const
{
    Outgoing outgoing{.method = method, .url = url, .headers = {}, .payload = {}, .stream = nullptr};
    const QByteArray type = body ? "application/json; charset=utf-8" : "application/json";
    outgoing.headers.append({"Content-Type", type});
    if (m_token)
        outgoing.headers.append({"Authorization", "Bearer " + m_token->toUtf8()});
    if (body)
        outgoing.payload = body->bytes();
    return outgoing;
}

Task<QJsonObject> Api::request(QByteArray method, ApiPath path, std::optional<OrderedJson> body, ApiQuery query)
{
    const Outgoing outgoing = jsonRequest(method, uri(path, query), body);
    // The lambda may refer to locals because this coroutine's frame lives until the awaited
    // exchange has ended.
    const ApiAnswer answer = co_await withDeadline<ApiAnswer>(
        kStandardLimit, [&](auto deadline) { return exchange(deadline, m_client, outgoing, nullptr); });
    co_return decode(answer);
}

Task<QJsonObject> Api::get(ApiPath path, ApiQuery query)
{
    return request("GET", std::move(path), std::nullopt, std::move(query));
}

Task<QList<QJsonObject>> Api::list(ApiPath path, ApiQuery query)
{
    const QJsonObject answer = co_await request("GET", std::move(path), std::nullopt, std::move(query));
    co_return json::requireObjects(answer.value("items"));
}

Task<QJsonObject> Api::publicGet(ApiPath path)
{
    const Outgoing outgoing{.method = "GET",
                            .url = publicUri(path),
                            .headers = {{"Accept", "application/json"}},
                            .payload = {},
                            .stream = nullptr};
    const ApiAnswer answer = co_await withDeadline<ApiAnswer>(
        kStandardLimit, [&](auto deadline) { return exchange(deadline, m_client, outgoing, nullptr); });
    co_return decode(answer);
}

// The body is parsed before the status is looked at, so an error page in HTML fails as unreadable
// content. An empty body skips parsing: with status 500 it gives "http_error" and the general
// text, with 204 an empty object.
QJsonObject Api::decode(const ApiAnswer &answer)
{
    const QString text = bodyText(answer);
    QJsonValue value;
    if (!text.isEmpty()) {
        try {
            value = json::parse(text.toUtf8());
        } catch (const FormatError &) {
            throw FormatError(QString("服务器返回了无法识别的内容（%1）").arg(answer.status));
        }
    }
    if (answer.status >= 400) {
        // toObject() gives an empty object for any other type, so a missing or oddly shaped
        // "error" leads to the fallbacks below.
        const QJsonValue error = value.toObject().value("error");
        const QJsonObject details = error.toObject();
        const QJsonValue code = details.value("code");
        const QJsonValue message = details.value("message");
        throw ApiException(answer.status, code.isString() ? code.toString() : "http_error",
                           message.isString() ? message.toString() : failureText(answer.status));
    }
    if (text.isEmpty())
        return {};
    return json::requireObject(value);
}

// Repeats the request until an answer is no redirect. Five redirects are followed; the sixth fails
// with its own status, since redirects is then 5.
Task<ApiAnswer> Api::exchange(std::shared_ptr<HttpDeadline> deadline, QNetworkAccessManager *client, Outgoing outgoing,
                              ChunkCheck check)
{
    const QUrl origin = outgoing.url;
    for (int redirects = 0;; ++redirects) {
        ApiAnswer answer = co_await exchangeOnce(deadline, client, outgoing, check);
        if (!isRedirect(answer.status))
            co_return answer;
        // Resolved against the current hop, not the first URL, so a relative Location works after
        // several hops. A missing Location is turned down below.
        const QUrl target = outgoing.url.resolved(QUrl::fromEncoded(answer.header("location").value_or("")));
        const bool safeMethod = outgoing.method == "GET" || outgoing.method == "HEAD";
        const bool web = target.scheme() == "https" || target.scheme() == "http";
        // Writes are not followed: repeating one could carry it out twice, and a streamed body has
        // already been read.
        if (!safeMethod || !isFollowable(answer.status) || !web || !answer.header("location") ||
            redirects >= kMaxRedirects)
            throw ApiException(answer.status, "http_error", failureText(answer.status));
        // The token goes only to the service itself, and never in the clear.
        if (!sameOrigin(origin, target) || target.scheme() != "https")
            outgoing.headers.removeIf([](const auto &header) { return header.first == "Authorization"; });
        outgoing.url = target;
    }
}

QNetworkRequest Api::prepare(const Outgoing &outgoing) const
{
    auto request = serviceRequest(outgoing.url, m_tls);
    for (const auto &[name, value] : outgoing.headers)
        request.setRawHeader(name, value);
    return request;
}

// Sends one request and reads its answer whole. A redirect is returned like any other answer, for
// the caller to judge.
Task<ApiAnswer> Api::exchangeOnce(std::shared_ptr<HttpDeadline> deadline, QNetworkAccessManager *client,
                                  Outgoing outgoing, ChunkCheck check)
{
    deadline->check();
    QNetworkRequest request = prepare(outgoing);
    // Declared before the reply handle, so it is destroyed after it: the reply reads from this
    // device while it is sending.
    std::shared_ptr<QIODevice> body;
    QNetworkReply *sent = nullptr;
    if (outgoing.method == "GET") {
        sent = client->get(request);
    } else if (outgoing.method == "HEAD") {
        sent = client->head(request);
    } else {
        // Also a write without a body goes out with one, so that Qt cannot send it a second time.
        body = outgoing.stream ? outgoing.stream
                               : std::shared_ptr<QIODevice>(new StreamedBody(outgoing.payload),
                                                            [](QIODevice *device) { device->deleteLater(); });
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        // With buffering off, Qt can't work out the length of a sequential device, so it is stated
        // here.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        sent = client->sendCustomRequest(request, outgoing.method, body.get());
    }
    const ReplyHandle reply(sent);
    deadline->watch(sent);

    QByteArrayList chunks;
    qint64 received = 0;
    co_await deadline->consume(sent, [&](const QByteArray &chunk) {
        // The check sees the count before this chunk, and runs before the chunk is kept.
        if (check)
            check(*reply.get(), received, chunk);
        received += chunk.size();
        chunks.append(chunk);
    });
    throwOnTransportFailure(*reply.get(), *deadline);
    co_return ApiAnswer{
        .status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        .headers = reply->rawHeaderPairs(),
        .body = chunks.join(),
    };
}

} // namespace dravik
