// How the domain's endpoints go onto the server: each checks its token, reads its JSON body and turns a
// DomainRefusal into the service's error answer.
#pragma once

#include "support/service/domain_refusal.h"
#include "support/service/server.h"

#include <functional>
#include <optional>

namespace dravik::standin {

// One request to one of the domain's endpoints, with typed access to its parts. Reading a body key of the wrong
// type refuses the request with 400, as the service would.
struct DomainCall {
    const HttpRequest &request;
    // The member whose token came with the request; empty on routes that need none.
    QString callerId;
    QString token;
    QJsonObject body;

    // What the pattern's "{name}" matched, decoded.
    QString param(const char *name) const;
    QString text(const char *key) const;
    std::optional<QString> optionalText(const char *key) const;
    qint64 integer(const char *key) const;
    QStringList texts(const char *key) const;
    bool flag(const char *key) const;
    std::optional<QJsonObject> optionalObject(const char *key) const;
    // A non-negative decimal, or nothing when the query lacks the key.
    std::optional<qint64> queryInteger(const QString &key) const;
};

// The answer of a list endpoint: the records under "items".
QJsonObject listOf(const QList<QJsonObject> &records);

class DomainRoutes {
public:
    using Handler = std::function<QJsonObject(const DomainCall &)>;
    // For the few endpoints that answer with something else than a JSON object.
    using RawHandler = std::function<HttpResponse(const DomainCall &)>;
    // The member a bearer token signs in, if any.
    using Authenticator = std::function<std::optional<QString>(const QString &token)>;
    // Asked before something of a file is given to a caller; it throws the refusal.
    using FileReadCheck = std::function<void(const QString &fileId, const DomainCall &call)>;

    enum class Access { Token, Open };

    DomainRoutes(Server &server, Authenticator authenticate);

    // The pattern is a path below "/v1". A missing or unknown token is 401, a body that is no JSON object 400, and
    // a "." or ".." in place of an id names nothing: 404.
    void add(const QByteArray &method, const QString &pattern, Handler handler, Access access = Access::Token);
    void addRaw(const QByteArray &method, const QString &pattern, RawHandler handler, Access access = Access::Token);

    // The next `count` signed-in requests to the route are turned down so, and change nothing.
    void refuseNext(const QByteArray &method, const QString &pattern, DomainRefusal refusal, int count = 1);

private:
    struct Refusal {
        QByteArray method;
        QString pattern;
        DomainRefusal refusal;
        int count;
    };

    HttpResponse answer(const HttpRequest &request, const QByteArray &method, const QString &pattern,
                        const RawHandler &handler, Access access);
    void takeRefusal(const QByteArray &method, const QString &pattern);

    Server &m_server;
    Authenticator m_authenticate;
    QList<Refusal> m_refusals;
};

} // namespace dravik::standin
