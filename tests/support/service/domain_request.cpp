/*
 * Turns raw request text into decoded parts, and replies or refusals into JSON. Paths and queries
 * are both split on their separators before anything is decoded, so an encoded separator stays
 * part of the value it belongs to. Nothing here keeps state between calls.
 */
#include "support/service/domain_request.h"

#include <QJsonDocument>
#include <QUrl>

namespace dravik::standin {

namespace {

// The plus signs must be replaced before percent-decoding, or an encoded plus would become a space
// too: with plusIsSpace, "a+b%2Bc" gives "a b+c". Path segments pass false, since a plus is
// literal there.
QString decodeComponent(QByteArray encoded, bool plusIsSpace)
{
    if (plusIsSpace)
        encoded.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded));
}

} // namespace

QByteArray DomainReply::bytes() const
{
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

DomainRefusal::DomainRefusal(int status, QString code, QString message)
    : std::runtime_error(code.toStdString())
    , m_status(status)
    , m_code(std::move(code))
    , m_message(std::move(message))
{
}

DomainReply DomainRefusal::reply() const
{
    return {m_status, QJsonObject{{"error", QJsonObject{{"code", m_code}, {"message", m_message}}}}};
}

DomainRefusal DomainRefusal::badRequest(const QString &message)
{
    return {400, "invalid_request", message};
}

DomainRefusal DomainRefusal::unauthorized()
{
    return {401, "unauthorized", "请先登录"};
}

DomainRefusal DomainRefusal::forbidden(const QString &message)
{
    return {403, "forbidden", message};
}

DomainRefusal DomainRefusal::notFound(const QString &message)
{
    return {404, "not_found", message};
}

DomainRefusal DomainRefusal::conflict(const QString &code, const QString &message)
{
    return {409, code, message};
}

// "/v1/files/a%2Fb" gives "v1", "files" and "a/b". A trailing slash adds an empty last segment.
QStringList pathSegments(const QByteArray &path)
{
    QStringList segments;
    const auto parts = path.split('/');
    // The path begins with "/", so the first part is always empty.
    for (qsizetype index = 1; index < parts.size(); ++index)
        segments.append(decodeComponent(parts.at(index), false));
    return segments;
}

QHash<QString, QString> queryItems(const QByteArray &query)
{
    QHash<QString, QString> items;
    // Splitting an empty query would still give one empty piece, which would be stored as an item
    // with an empty key.
    if (query.isEmpty())
        return items;
    for (const auto &pair : query.split('&')) {
        // Only the first equals sign separates, so "a=1=2" maps "a" to "1=2". A pair without one
        // becomes a key with an empty value.
        const auto equals = pair.indexOf('=');
        const auto key = equals < 0 ? pair : pair.first(equals);
        const auto value = equals < 0 ? QByteArray() : pair.sliced(equals + 1);
        items.insert(decodeComponent(key, true), decodeComponent(value, true));
    }
    return items;
}

} // namespace dravik::standin
