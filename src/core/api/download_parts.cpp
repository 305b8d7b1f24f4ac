#include "core/api/download_parts.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "base/time.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace dravik {
namespace {

// Quoted, without quotes, controls or spaces inside: a weak tag ("W/...") never is.
bool isStrongEtag(const QByteArray &etag)
{
    if (etag.size() < 2 || !etag.startsWith('"') || !etag.endsWith('"'))
        return false;
    for (const char c : etag.sliced(1, etag.size() - 2)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte <= 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> DownloadProbe::contentDigest() const
{
    static const QRegularExpression digest("\\A\"[0-9a-f]{64}\"\\z");
    if (!etag || !digest.match(QString::fromLatin1(*etag)).hasMatch())
        return std::nullopt;
    return QString::fromLatin1(etag->sliced(1, 64));
}

DownloadProbe DownloadProbe::fromHeaders(const std::optional<QByteArray> &contentLength,
                                         const std::optional<QByteArray> &acceptRanges,
                                         const std::optional<QByteArray> &etag)
{
    DownloadProbe probe;
    bool valid = false;
    const qint64 length = contentLength.value_or(QByteArray()).trimmed().toLongLong(&valid);
    if (valid && length >= 0)
        probe.length = length;
    probe.etag = etag;
    probe.rangesSupported = acceptRanges && acceptRanges->toLower().contains("bytes") && probe.length &&
                            *probe.length >= 1 && etag && isStrongEtag(*etag);
    return probe;
}

std::optional<AttachmentSession> AttachmentSession::parse(const QJsonObject &answer, const QString &conversationId)
{
    const QJsonValue base = answer.value("base_url");
    const QJsonValue token = answer.value("token");
    const std::optional<qint64> minimum = json::integer(answer.value("min_bytes"));
    if (!base.isString() || !token.isString() || token.toString().isEmpty() || !minimum || *minimum < 0)
        return std::nullopt;
    if (answer.value("conversation_id") != QJsonValue(conversationId))
        return std::nullopt;
    const QUrl url(base.toString().remove(QRegularExpression("/+\\z")), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const auto expires = parseTime(answer.value("expires_at").toString());
    if (!expires || *expires <= now())
        return std::nullopt;
    return AttachmentSession{
        .baseUrl = url, .token = token.toString(), .expiresAt = *expires, .minimumBytes = *minimum};
}

QString partPath(const QString &destination)
{
    return destination + ".part";
}

QString resumeRecordPath(const QString &destination)
{
    return destination + ".part.json";
}

QByteArray DownloadResumeRecord::bytes() const
{
    return OrderedJson{{"url", url}, {"etag", QString::fromLatin1(etag)}, {"length", length}}.bytes();
}

std::optional<DownloadResumeRecord> DownloadResumeRecord::read(const QString &path)
{
    try {
        const auto object = json::tryParseObject(readFile(path));
        if (!object)
            return std::nullopt;
        const auto url = json::text(object->value("url"));
        const auto etag = json::text(object->value("etag"));
        const auto length = json::integer(object->value("length"));
        if (!url || !etag || !length)
            return std::nullopt;
        return DownloadResumeRecord{.url = *url, .etag = etag->toLatin1(), .length = *length};
    } catch (const FileError &) {
        return std::nullopt;
    }
}

void discardPartial(const QString &destination)
{
    QFile::remove(partPath(destination));
    QFile::remove(resumeRecordPath(destination));
}

QString destinationKey(const QString &destination)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(QDir(destination).absolutePath())).toLower();
}

} // namespace dravik
