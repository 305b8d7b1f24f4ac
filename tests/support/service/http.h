// The stand-in's view of one HTTP exchange: the request as it arrived, and the answer that a handler gives.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace dravik::standin {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// The first value of a header, whose name is compared without case.
std::optional<QByteArray> headerValue(const Headers &headers, QByteArrayView name);

// One part of a multipart/form-data body.
struct FormPart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray body;
};

struct HttpRequest {
    QByteArray method;
    // The path and the query exactly as they were sent, still percent-encoded.
    QByteArray rawPath;
    QByteArray rawQuery;
    Headers headers;
    QByteArray body;
    // The segments of the path, each percent-decoded on its own.
    QStringList segments;
    // What the route's {placeholders} matched, decoded.
    QHash<QString, QString> params;

    std::optional<QByteArray> header(QByteArrayView name) const { return headerValue(headers, name); }
    // The token of an "Authorization: Bearer ..." header, if there is one.
    std::optional<QString> bearer() const;
    // The query's pairs in order, decoded as a form submission writes them ("+" is a space).
    QList<std::pair<QString, QString>> queryItems() const;
    std::optional<QString> queryValue(const QString &key) const;
    // The body as a JSON object; an empty or malformed body gives nothing.
    std::optional<QJsonObject> json() const;
    // The parts of a multipart/form-data body; none for another body.
    QList<FormPart> formParts() const;
};

struct HttpResponse {
    int status = 200;
    Headers headers;
    QByteArray body;

    static HttpResponse json(const QJsonObject &object, int status = 200);
    // JSON text as it is to be sent, also text that is not valid JSON.
    static HttpResponse jsonText(QByteArray text, int status = 200);
    static HttpResponse bytes(QByteArray body, QByteArray contentType, int status = 200);
    static HttpResponse html(QByteArray page, int status);
    static HttpResponse empty(int status = 204);
    // The service's error body: {"error": {"code", "message"}}.
    static HttpResponse error(int status, const QString &code, const QString &message);
    static HttpResponse redirect(int status, const QByteArray &location);

    HttpResponse &withHeader(QByteArray name, QByteArray value);
    std::optional<QByteArray> header(QByteArrayView name) const { return headerValue(headers, name); }
};

// Reads requests off a connection's bytes as they come.
class RequestParser {
public:
    enum class Result { NeedMore, Complete, Malformed };

    // Takes the bytes that arrived. After a Complete, takeRequest() gives the request, and the bytes that follow it
    // are kept for the next one: call feed({}) to parse them.
    Result feed(const QByteArray &bytes);
    HttpRequest takeRequest();
    bool isIdle() const { return m_buffer.isEmpty() && !m_head; }

private:
    Result parseHead();

    QByteArray m_buffer;
    std::optional<HttpRequest> m_head;
    qint64 m_bodyLength = 0;
};

// "/a/b%2Fc" -> ["a", "b/c"]; nothing when a segment is not valid percent-encoding.
std::optional<QStringList> decodeSegments(const QByteArray &rawPath);

QByteArray reasonPhrase(int status);

} // namespace dravik::standin
