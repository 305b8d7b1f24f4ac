// The verified download of an update's archive.
#include "core/update/update_download.h"

#include "core/api/http_deadline.h"
#include "core/api/service_request.h"
#include "core/api/transport_errors.h"
#include "platform/opener.h"

#include "base/background.h"
#include "base/digest.h"
#include "base/files.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>

namespace dravik {
namespace {

// The anchors tie the match to the whole name, so a slash, a space or a trailing newline fails it
// and the name stays inside the folder.
const QRegularExpression kArchiveNamePattern(R"(\A[A-Za-z0-9_.+-]+\z)");

Task<bool> isValidArchive(QString path, qint64 size, QString digest)
{
    const QFileInfo file(path);
    // The cheap size test comes first, so a missing or cut-off file is never hashed.
    if (!file.exists() || file.size() != size)
        co_return false;
    // The comparison is exact, so the digest must be in lower case like the manifest's.
    co_return co_await runInBackground([path] { return sha256OfFile(path); }) == digest;
}

QNetworkRequest plainGet(const QUrl &address, const QSslConfiguration &tls)
{
    // The area is public: the session's token never goes with it.
    return serviceRequest(address, tls);
}

Task<> fetchInto(QUrl address, AppUpdate update, QSslConfiguration tls, QString partPath, UpdateProgress onProgress)
{
    // A client of its own, closed with any transfer when this ends.
    const std::unique_ptr<QNetworkAccessManager> client(new QNetworkAccessManager());
    // A redirect is not followed: it comes back with its own 3xx status and fails the test for 200
    // below.
    client->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    HttpDeadline head(kUpdateHeadLimit);
    const ReplyHandle reply(co_await head.sendDownload(client.get(), plainGet(address, tls)));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived; the general error covers what the transport
    // check lets through.
    if (!status.isValid()) {
        throwOnTransportFailure(*reply.get(), head);
        throw TransportError("网络连接失败，请检查网络后重试");
    }
    if (status.toInt() != 200)
        throw FormatError("下载地址暂不可用");

    QFile part(partPath);
    openFile(part, QIODevice::WriteOnly | QIODevice::Truncate);
    HttpDeadline body(kUpdateChunkLimit, HttpDeadline::IdleBody::Limited);
    qint64 received = 0;
    co_await body.consume(reply.get(), [&](const QByteArray &chunk) {
        received += chunk.size();
        // Tested before the write: with a size of 1000, a chunk that brings the total to 1001 is
        // never written. A body that is too short passes here and fails the size test in
        // downloadClientUpdate.
        if (received > update.size)
            throw FormatError("下载内容超出预期大小");
        if (part.write(chunk) != chunk.size())
            throw fileError(part);
        onProgress(double(received) / double(update.size));
    });
    throwOnTransportFailure(*reply.get(), body);
    // Buffered bytes must reach the file before it is hashed. The file itself closes when this
    // coroutine ends, so it is no longer open when it is renamed.
    if (!part.flush())
        throw fileError(part);
}

} // namespace

Task<QString> downloadClientUpdate(QUrl address, AppUpdate update, UpdateDownloadPlace place, UpdateProgress onProgress)
{
    makeFolder(place.folder);
    // Platform "windows" and version "1.4.0" give "velmaro-windows-1.4.0.zip".
    const QString name = QString("velmaro-") + update.platform + "-" + update.version + ".zip";
    if (!kArchiveNamePattern.match(name).hasMatch())
        throw FormatError("版本号格式错误");
    const QString path = QDir(place.folder).filePath(name);
    if (co_await isValidArchive(path, update.size, update.sha256)) {
        // No chunk will report progress on this path, so the end is reported here.
        onProgress(1);
        co_return path;
    }

    const QString partPath = path + ".part";
    // Whatever ends the download, no partial file is left behind.
    const auto removePart = qScopeGuard([partPath] { QFile::remove(partPath); });
    co_await fetchInto(address, update, place.tls, partPath, onProgress);
    if (!co_await isValidArchive(partPath, update.size, update.sha256))
        throw FormatError("下载校验失败，请重试");
    replaceFile(partPath, path);
    co_return path;
}

Task<QString> installClientUpdate(std::shared_ptr<Opener> opener, QString path)
{
    // Only an Error is turned into a StateError with its text; other exceptions pass through
    // unchanged.
    try {
        co_await opener->openFile(path);
    } catch (const Error &error) {
        throw StateError("未能打开安装包：" + error.text());
    }
    co_return QString("已打开安装包，请完整解压后运行新版本。");
}

} // namespace dravik
