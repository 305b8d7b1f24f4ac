#include "support/service/domain_routes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace dravik::standin {

namespace {

const QString kAnyId = "*";

DomainRefusal wrongType(const char *key)
{
    return DomainRefusal::badRequest(QString("字段 %1 无效").arg(QString::fromLatin1(key)));
}

QJsonObject parseBody(const DomainRequest &request)
{
    if (request.body.isEmpty() || request.contentType.startsWith("multipart/"))
        return {};
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DomainRefusal(400, "invalid_json", "请求内容不是 JSON 对象");
    return document.object();
}

} // namespace

QString DomainCall::text(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (!value.isString())
        throw wrongType(key);
    return value.toString();
}

std::optional<QString> DomainCall::optionalText(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw wrongType(key);
    return value.toString();
}

qint64 DomainCall::integer(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (!value.isDouble())
        throw wrongType(key);
    return qint64(value.toDouble());
}

QStringList DomainCall::texts(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (!value.isArray())
        throw wrongType(key);
    QStringList found;
    for (const auto &item : value.toArray()) {
        if (!item.isString())
            throw wrongType(key);
        found.append(item.toString());
    }
    return found;
}

bool DomainCall::flag(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        throw wrongType(key);
    return value.toBool();
}

std::optional<qint64> DomainCall::queryInteger(const QString &key) const
{
    if (!query.contains(key))
        return std::nullopt;
    bool valid = false;
    const auto number = query.value(key).toLongLong(&valid);
    if (!valid || number < 0)
        throw DomainRefusal::badRequest(QString("参数 %1 无效").arg(key));
    return number;
}

void DomainRoutes::add(const QByteArray &method, const QString &pattern, Handler handler, Access access)
{
    m_routes.push_back({method, pattern.split('/', Qt::SkipEmptyParts), std::move(handler), access});
}

bool DomainRoutes::matches(const Route &route, const QStringList &segments, QStringList &ids)
{
    if (route.pattern.size() != segments.size())
        return false;
    QStringList found;
    for (qsizetype index = 0; index < segments.size(); ++index) {
        if (route.pattern.at(index) == kAnyId)
            found.append(segments.at(index));
        else if (route.pattern.at(index) != segments.at(index))
            return false;
    }
    ids = found;
    return true;
}

DomainReply DomainRoutes::dispatch(const DomainRequest &request, const Authenticator &authenticate) const
{
    auto segments = pathSegments(request.path);
    // An empty, "." or ".." segment is never an id: such a path names nothing.
    const bool wellFormed = !segments.isEmpty() && segments.first() == "v1" && !segments.contains("") &&
                            !segments.contains(".") && !segments.contains("..");
    if (!wellFormed)
        return DomainRefusal::notFound("接口不存在").reply();
    segments.removeFirst();

    bool pathKnown = false;
    for (const auto &route : m_routes) {
        QStringList ids;
        if (!matches(route, segments, ids))
            continue;
        pathKnown = true;
        if (route.method == request.method)
            return answer(route, request, ids, authenticate);
    }
    if (pathKnown)
        return DomainRefusal(405, "method_not_allowed", "不支持的请求方法").reply();
    return DomainRefusal::notFound("接口不存在").reply();
}

DomainReply DomainRoutes::answer(const Route &route, const DomainRequest &request, QStringList ids,
                                 const Authenticator &authenticate) const
{
    try {
        DomainCall call{request, std::move(ids), {}, bearerToken(request.authorization), {}, queryItems(request.query)};
        if (route.access == Access::Token) {
            const auto caller = call.token.isEmpty() ? std::nullopt : authenticate(call.token);
            if (!caller)
                throw DomainRefusal::unauthorized();
            call.callerId = *caller;
        }
        call.body = parseBody(request);
        return {200, route.handler(call)};
    } catch (const DomainRefusal &refusal) {
        return refusal.reply();
    }
}

QStringList DomainRoutes::patterns() const
{
    QStringList found;
    for (const auto &route : m_routes) {
        const auto pattern = "/" + route.pattern.join('/');
        if (!found.contains(pattern))
            found.append(pattern);
    }
    return found;
}

QString bearerToken(const QByteArray &authorization)
{
    static const QByteArray scheme = "Bearer ";
    if (!authorization.startsWith(scheme))
        return {};
    return QString::fromUtf8(authorization.sliced(scheme.size()));
}

} // namespace dravik::standin
