// The calls of Api that aren't plain JSON requests: multipart uploads, small image fetches and message pages.
#include "core/api/api.h"

#include "core/api/streamed_body.h"

#include "base/async.h"
#include "base/errors.h"
#include "base/ids.h"
#include "base/json.h"

#include <QFileInfo>
#include <QNetworkReply>

namespace dravik {
namespace {

constexpr qint64 kAvatarUploadLimitBytes = 2_MiB;

// Quotes and line breaks in a file name would end its header early.
QByteArray escapedFileName(const QString &name)
{
    return name.toUtf8().replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
}

QByteArray textPart(const QByteArray &boundary, const QString &name, const QString &value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n" +
           value.toUtf8() + "\r\n";
}

QByteArray filePartHead(const QByteArray &boundary, const QString &localPath)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
           escapedFileName(QFileInfo(localPath).fileName()) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
}

} // namespace

Task<QJsonObject> Api::upload(QString localPath, std::optional<QString> conversationId, UploadFields fields)
{
    QList<std::pair<QString, QString>> texts;
    const std::pair<const char *, const std::optional<QString> *> given[] = {
        {"conversation_id", &conversationId},
        {"parent_id", &fields.parent},
        {"file_id", &fields.fileId},
        {"media_kind", &fields.mediaKind},
        {"upload_request_id", &fields.uploadRequestId},
    };
    for (const auto &[name, value] : given) {
        if (*value)
            texts.append({name, **value});
    }
    const auto deadline = std::make_shared<HttpDeadline>(kUploadLimit);
    co_return co_await boundedBy(deadline, kUploadLimit, sendMultipart(ApiPath("files"), texts, localPath, deadline));
}

Task<QJsonObject> Api::uploadAvatar(QString localPath)
{
    if (QFileInfo(localPath).size() > kAvatarUploadLimitBytes)
        throw FormatError("头像文件不能超过 2 MB");
    const auto deadline = std::make_shared<HttpDeadline>(kStandardLimit);
    co_return co_await boundedBy(deadline, kStandardLimit,
                                 sendMultipart(ApiPath("me/avatar"), {}, localPath, deadline));
}

Task<QJsonObject> Api::sendMultipart(ApiPath path, QList<std::pair<QString, QString>> fields, QString localPath,
                                     std::shared_ptr<HttpDeadline> deadline)
{
    const QByteArray boundary = "dravik-" + newHexId().toLatin1();
    QList<StreamedBody::Piece> pieces;
    for (const auto &[name, value] : fields)
        pieces.append(textPart(boundary, name, value));
    pieces.append(filePartHead(boundary, localPath));
    pieces.append(StreamedBody::WholeFile{localPath});
    pieces.append("\r\n--" + boundary + "--\r\n");

    Outgoing outgoing{.method = "POST", .url = uri(path), .headers = {}, .payload = {}, .stream = nullptr};
    outgoing.headers.append({"Content-Type", "multipart/form-data; boundary=" + boundary});
    if (m_token)
        outgoing.headers.append({"Authorization", "Bearer " + m_token->toUtf8()});
    outgoing.stream =
        std::shared_ptr<QIODevice>(new StreamedBody(pieces), [](QIODevice *body) { body->deleteLater(); });
    // An upload whose preparation outlived its limit is not sent.
    deadline->check();
    co_return decode(co_await exchange(deadline, m_transfers, outgoing, nullptr));
}

Task<QByteArray> Api::mediaPreview(QString fileId, qint64 version)
{
    return boundedImage(ApiPath("files") / fileId / "preview", {{"version", QString::number(version)}}, "预览文件过大",
                        {"image/jpeg"}, "预览格式无效");
}

Task<QByteArray> Api::avatar(QString memberId, QString v)
{
    return boundedImage(ApiPath("members") / memberId / "avatar", {{"v", v}}, "头像文件过大",
                        {"image/png", "image/jpeg"}, "头像格式无效");
}

Task<QByteArray> Api::boundedImage(ApiPath path, ApiQuery query, QString tooLarge, QList<QByteArray> mediaTypes,
                                   QString badType)
{
    Outgoing outgoing{.method = "GET", .url = uri(path, query), .headers = {}, .payload = {}, .stream = nullptr};
    if (m_token)
        outgoing.headers.append({"Authorization", "Bearer " + m_token->toUtf8()});
    // Refused while it arrives, so an oversized answer is dropped early. An error body is read whole.
    const ChunkCheck bounded = [tooLarge](const QNetworkReply &reply, qint64 received, const QByteArray &chunk) {
        const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 400 && received + chunk.size() > kImageLimitBytes)
            throw FormatError(tooLarge);
    };
    const ApiAnswer answer = co_await withDeadline<ApiAnswer>(
        kStandardLimit, [&](auto deadline) { return exchange(deadline, m_client, outgoing, bounded); });
    if (answer.status >= 400)
        decode(answer);
    const QByteArray type = answer.header("content-type").value_or(QByteArray());
    const qsizetype semicolon = type.indexOf(';');
    const QByteArray mediaType = semicolon < 0 ? type : type.first(semicolon);
    if (!answer.header("content-type") || !mediaTypes.contains(mediaType))
        throw FormatError(badType);
    co_return answer.body;
}

Task<MessagePage> Api::messagePage(QString conversationId, MessagePageQuery query)
{
    ApiQuery parameters{{"limit", QString::number(kMessagePageSize)}};
    if (query.afterSeq)
        parameters.append({"after_seq", QString::number(*query.afterSeq)});
    if (query.beforeSeq)
        parameters.append({"before_seq", QString::number(*query.beforeSeq)});
    if (query.backwards)
        parameters.append({"backwards", QString("true")});
    const QJsonObject answer =
        co_await request("GET", ApiPath("conversations") / conversationId / "messages", std::nullopt, parameters);
    co_return MessagePage{
        .hasMore = answer.value("has_more") == QJsonValue(true),
        .items = json::requireObjects(answer.value("items")),
    };
}

} // namespace dravik
