// The stand-in service's table of endpoints: a method and a path pattern for each, and what answers it.
#pragma once

#include "support/service/domain_request.h"

#include <functional>
#include <optional>
#include <vector>

namespace dravik::standin {

// One request that matched a route, with typed access to its parts. Reading a body key of the wrong type refuses the
// request with 400, as the service would.
struct DomainCall {
    const DomainRequest &request;
    // The segments that the pattern left open ("*"), decoded, in order.
    QStringList ids;
    // The member whose token came with the request; empty on routes that need none.
    QString callerId;
    // The token itself.
    QString token;
    QJsonObject body;
    QHash<QString, QString> query;

    const QString &id(qsizetype index = 0) const { return ids.at(index); }
    QString text(const char *key) const;
    std::optional<QString> optionalText(const char *key) const;
    qint64 integer(const char *key) const;
    QStringList texts(const char *key) const;
    bool flag(const char *key) const;
    std::optional<qint64> queryInteger(const QString &key) const;
};

class DomainRoutes {
public:
    using Handler = std::function<QJsonObject(const DomainCall &)>;
    using Authenticator = std::function<std::optional<QString>(const QString &token)>;

    enum class Access { Token, Open };

    // A pattern is a path below "/v1" whose "*" segments stand for one id each: "/conversations/*/messages".
    void add(const QByteArray &method, const QString &pattern, Handler handler, Access access = Access::Token);

    // Unknown paths are 404, a known path with another method 405, a missing or unknown token 401, a body that is
    // no JSON object 400.
    DomainReply dispatch(const DomainRequest &request, const Authenticator &authenticate) const;
    // Every pattern once, in the order added.
    QStringList patterns() const;

private:
    struct Route {
        QByteArray method;
        QStringList pattern;
        Handler handler;
        Access access;
    };

    static bool matches(const Route &route, const QStringList &segments, QStringList &ids);
    DomainReply answer(const Route &route, const DomainRequest &request, QStringList ids,
                       const Authenticator &authenticate) const;

    std::vector<Route> m_routes;
};

// The token of an "Authorization" header of the form "Bearer <token>"; empty otherwise.
QString bearerToken(const QByteArray &authorization);

} // namespace dravik::standin
