// One HTTP exchange as the stand-in service's domain sees it, whatever carried it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <stdexcept>

namespace dravik::standin {

struct DomainRequest {
    QByteArray method;
    // As it was sent: percent-encoded, with the "/v1" prefix, without the query.
    QByteArray path;
    // As it was sent, form-encoded.
    QByteArray query;
    // The value of the "Authorization" header; empty when there is none.
    QByteArray authorization;
    QByteArray contentType;
    QByteArray body;
};

struct DomainReply {
    int status = 200;
    QJsonObject body;

    QByteArray bytes() const;
};

// A request the service turns down, answered with the error body {"error": {"code", "message"}}.
class DomainRefusal : public std::runtime_error {
public:
    DomainRefusal(int status, QString code, QString message);

    int status() const { return m_status; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

    DomainReply reply() const;

    static DomainRefusal badRequest(const QString &message);
    static DomainRefusal unauthorized();
    static DomainRefusal forbidden(const QString &message = "没有权限");
    static DomainRefusal notFound(const QString &message = "资源不存在");
    static DomainRefusal conflict(const QString &code, const QString &message);

private:
    int m_status;
    QString m_code;
    QString m_message;
};

// Splits a percent-encoded path into its decoded segments. "", "." and ".." are kept as they are, so that a route
// never matches them as ids.
QStringList pathSegments(const QByteArray &path);

// The keys and values of a form-encoded query; a later repeat of a key wins.
QHash<QString, QString> queryItems(const QByteArray &query);

} // namespace dravik::standin
