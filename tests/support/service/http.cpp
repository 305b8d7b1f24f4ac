/*
 * Reads HTTP/1.x requests out of a byte stream and builds the responses that answer them.
 * RequestParser gathers bytes in m_buffer: parseHead() cuts the head off the front, feed() reports
 * Complete once the body behind it is whole, and takeRequest() hands both over. HttpRequest keeps
 * the raw bytes, and its query, JSON and form methods decode them anew on each call. The response
 * makers build on one another, so json() ends in bytes() and redirect() in empty().
 */
#include "support/service/http.h"

#include <QJsonDocument>
#include <QUrl>

namespace dravik::standin {
namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qint64 kMaxBodyBytes = qint64(512) << 20;

QByteArray decodeForm(QByteArray text)
{
    // The plus signs go first: "a%2Bb+c" becomes "a%2Bb c" and then "a+b c". The other way round,
    // the escaped plus would turn into a space as well.
    text.replace('+', ' ');
    return QByteArray::fromPercentEncoding(text);
}

// A parameter of a header such as `form-data; name="file"; filename="a.txt"`.
std::optional<QString> headerParameter(const QByteArray &header, const QByteArray &name)
{
    const QList<QByteArray> pieces = header.split(';');
    for (const QByteArray &piece : pieces) {
        const QByteArray trimmed = piece.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        // Only the header's side is lowered, so callers pass the name in lower case. A piece
        // without "=", such as the leading "form-data", is passed over.
        if (equals < 0 || trimmed.left(equals).trimmed().toLower() != name)
            continue;
        QByteArray value = trimmed.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
            value.replace("\\\"", "\"");
            value.replace("\\\\", "\\");
        }
        return QString::fromUtf8(value);
    }
    return std::nullopt;
}

std::optional<FormPart> parsePart(const QByteArray &raw)
{
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    Headers headers;
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    const QByteArray disposition = headerValue(headers, "content-disposition").value_or(QByteArray());
    // fileName stays optional: a plain field has none, while filename="" gives an empty string.
    return FormPart{
        .name = headerParameter(disposition, "name").value_or(QString()),
        .fileName = headerParameter(disposition, "filename"),
        .contentType = headerValue(headers, "content-type").value_or(QByteArray()),
        .body = raw.mid(headEnd + 4),
    };
}

} // namespace

std::optional<QByteArray> headerValue(const Headers &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<QString> HttpRequest::bearer() const
{
    const auto authorization = header("authorization");
    // The scheme is matched with its case and one space, 7 bytes in all, which mid(7) drops.
    if (!authorization || !authorization->startsWith("Bearer "))
        return std::nullopt;
    return QString::fromUtf8(authorization->mid(7));
}

QList<std::pair<QString, QString>> HttpRequest::queryItems() const
{
    QList<std::pair<QString, QString>> items;
    // split() on an empty array gives one empty piece, which would show up as a pair with an empty
    // key.
    if (rawQuery.isEmpty())
        return items;
    const QList<QByteArray> pairs = rawQuery.split('&');
    // The query is split before it is decoded, so "a=x%26y&b" gives ("a", "x&y") and ("b", "").
    // Only the first "=" divides a pair: "t=1=2" has the value "1=2".
    for (const QByteArray &pair : pairs) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        items.append({QString::fromUtf8(decodeForm(key)), QString::fromUtf8(decodeForm(value))});
    }
    return items;
}

std::optional<QString> HttpRequest::queryValue(const QString &key) const
{
    for (const auto &[name, value] : queryItems()) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

std::optional<QJsonObject> HttpRequest::json() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QList<FormPart> HttpRequest::formParts() const
{
    QList<FormPart> parts;
    const QByteArray type = header("content-type").value_or(QByteArray());
    if (!type.toLower().startsWith("multipart/form-data"))
        return parts;
    // Read from the header as it was sent, since a boundary is case-sensitive; only the type check
    // uses a lowered copy.
    const auto boundary = headerParameter(type, "boundary");
    if (!boundary)
        return parts;
    const QByteArray delimiter = "--" + boundary->toUtf8();
    qsizetype position = body.indexOf(delimiter);
    // At each turn position is at a delimiter. For boundary X and the body "--X\r\nA:
    // b\r\n\r\nhi\r\n--X--", start is 3 and next is 15, so the part is the 10 bytes from 5. Then
    // position is 17, start is 20, and the "--" there ends the loop.
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        // The line break before a delimiter belongs to it and not to the part's body. A last part
        // with no delimiter after it is dropped.
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        // Skip the line break after the delimiter.
        if (const auto part = parsePart(body.mid(start + 2, next - start - 2)))
            parts.append(*part);
        position = next + 2;
    }
    return parts;
}

HttpResponse HttpResponse::json(const QJsonObject &object, int status)
{
    return jsonText(QJsonDocument(object).toJson(QJsonDocument::Compact), status);
}

HttpResponse HttpResponse::jsonText(QByteArray text, int status)
{
    return bytes(std::move(text), "application/json", status);
}

HttpResponse HttpResponse::bytes(QByteArray body, QByteArray contentType, int status)
{
    HttpResponse response{.status = status, .headers = {}, .body = std::move(body)};
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", std::move(contentType)});
    return response;
}

HttpResponse HttpResponse::html(QByteArray page, int status)
{
    return bytes(std::move(page), "text/html; charset=utf-8", status);
}

HttpResponse HttpResponse::empty(int status)
{
    return HttpResponse{.status = status, .headers = {}, .body = {}};
}

HttpResponse HttpResponse::error(int status, const QString &code, const QString &message)
{
    const QJsonObject inner{{"code", code}, {"message", message}};
    return json(QJsonObject{{"error", inner}}, status);
}

HttpResponse HttpResponse::redirect(int status, const QByteArray &location)
{
    // withHeader() returns a reference to the temporary; returning by value copies it before the
    // temporary ends.
    return empty(status).withHeader("Location", location);
}

HttpResponse &HttpResponse::withHeader(QByteArray name, QByteArray value)
{
    // Appends without replacing: after a second call with the same name, header() still gives the
    // first value.
    headers.append({std::move(name), std::move(value)});
    return *this;
}

RequestParser::Result RequestParser::feed(const QByteArray &bytes)
{
    m_buffer += bytes;
    if (!m_head) {
        const Result head = parseHead();
        if (head != Result::Complete)
            return head;
    }
    // With m_head set, m_buffer starts at the body. A length of 0 is complete at once; with a
    // length of 5, 3 bytes still need more.
    return m_buffer.size() >= m_bodyLength ? Result::Complete : Result::NeedMore;
}

// Call only after feed() gave Complete, since m_head must hold a value.
HttpRequest RequestParser::takeRequest()
{
    HttpRequest request = std::move(*m_head);
    // A moved-from optional still holds a value, so without the reset feed() would take the next
    // request's head for a body.
    m_head.reset();
    request.body = m_buffer.left(m_bodyLength);
    m_buffer.remove(0, m_bodyLength);
    m_bodyLength = 0;
    return request;
}

RequestParser::Result RequestParser::parseHead()
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return m_buffer.size() > kMaxHeadBytes ? Result::Malformed : Result::NeedMore;
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    m_buffer.remove(0, end + 4);

    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    // split() keeps empty pieces, so a doubled space makes four and is refused. The target must be
    // a path, so "*" or a full URL is refused too.
    if (start.size() != 3 || !start[2].startsWith("HTTP/1.") || !start[1].startsWith('/'))
        return Result::Malformed;
    HttpRequest request;
    request.method = start[0];
    const qsizetype question = start[1].indexOf('?');
    request.rawPath = question < 0 ? start[1] : start[1].left(question);
    request.rawQuery = question < 0 ? QByteArray() : start[1].mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return Result::Malformed;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Bodies come with a length: this service takes no chunked uploads.
    if (request.header("transfer-encoding"))
        return Result::Malformed;
    bool ok = true;
    // No Content-Length counts as 0, so such a request is complete with its head.
    m_bodyLength = request.header("content-length").value_or("0").toLongLong(&ok);
    if (!ok || m_bodyLength < 0 || m_bodyLength > kMaxBodyBytes)
        return Result::Malformed;
    const auto segments = decodeSegments(request.rawPath);
    if (!segments)
        return Result::Malformed;
    request.segments = *segments;
    // Set last, so that a refused head leaves m_head empty.
    m_head = std::move(request);
    return Result::Complete;
}

std::optional<QStringList> decodeSegments(const QByteArray &rawPath)
{
    QStringList segments;
    // Splitting before decoding keeps "%2F" inside its segment. "/" gives one empty segment, and
    // "/a/" gives "a" and an empty one.
    const QList<QByteArray> pieces = rawPath.mid(1).split('/');
    for (const QByteArray &piece : pieces) {
        for (qsizetype i = piece.indexOf('%'); i >= 0; i = piece.indexOf('%', i + 1)) {
            // fromPercentEncoding() reports no errors, so each "%" is checked here. In "%4", i + 2
            // is 2 and so is the size, so it is refused. The cast is needed because isxdigit() is
            // undefined for most negative values.
            if (i + 2 >= piece.size() || !isxdigit(uchar(piece[i + 1])) || !isxdigit(uchar(piece[i + 2])))
                return std::nullopt;
        }
        segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(piece)));
    }
    return segments;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // A code that is not listed, such as 418, gets this filler, as HTTP clients go by the number.
    default:
        return "Status";
    }
}

} // namespace dravik::standin
