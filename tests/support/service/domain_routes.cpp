/*
 * Puts endpoints on the server and runs the same steps before each handler. A request goes from
 * the server's route to answer(), which checks the path parameters, the token and any planned
 * refusal, then parses the body and calls the handler with a DomainCall. The handler reads its
 * fields through the typed accessors, which throw a DomainRefusal on bad input. That exception
 * unwinds to answer(), the one place that turns it into a response.
 */
#include "support/service/domain_routes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace dravik::standin {

namespace {

DomainRefusal wrongType(const char *key)
{
    return DomainRefusal::badRequest(QString("字段 %1 无效").arg(QString::fromLatin1(key)));
}

QJsonObject parseBody(const HttpRequest &request)
{
    const auto contentType = request.header("Content-Type").value_or(QByteArray());
    // An empty or multipart body counts as an object without keys, so handlers that need no JSON
    // still run, while one that calls text() refuses the request for the absent key. Multipart
    // content stays in the request for the handler to read.
    if (request.body.isEmpty() || contentType.startsWith("multipart/"))
        return {};
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DomainRefusal(400, "invalid_json", "请求内容不是 JSON 对象");
    return document.object();
}

} // namespace

QJsonObject listOf(const QList<QJsonObject> &records)
{
    QJsonArray items;
    for (const auto &record : records)
        items.append(record);
    return {{"items", items}};
}

QString DomainCall::param(const char *name) const
{
    return request.params.value(QString::fromLatin1(name));
}

// An absent key yields an undefined value, which is no string, so missing, null and wrongly typed
// fields all end in the same 400.
QString DomainCall::text(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (!value.isString())
        throw wrongType(key);
    return value.toString();
}

// Absent and null both mean "not given", but an empty string is returned as a value.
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
    // Any JSON number is accepted and its fraction cut off: 3.9 becomes 3.
    return qint64(value.toDouble());
}

QStringList DomainCall::texts(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (!value.isArray())
        throw wrongType(key);
    QStringList found;
    for (const auto &item : value.toArray()) {
        // One item that is no string refuses the whole list, and the error names the key rather
        // than the position.
        if (!item.isString())
            throw wrongType(key);
        found.append(item.toString());
    }
    return found;
}

// Absent or null reads as false; the string "true" or the number 1 is refused.
bool DomainCall::flag(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        throw wrongType(key);
    return value.toBool();
}

std::optional<QJsonObject> DomainCall::optionalObject(const char *key) const
{
    const auto value = body.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw wrongType(key);
    return value.toObject();
}

std::optional<qint64> DomainCall::queryInteger(const QString &key) const
{
    const auto text = request.queryValue(key);
    if (!text)
        return std::nullopt;
    bool valid = false;
    const auto number = text->toLongLong(&valid);
    // A key that is present must parse in full, so "12x", "-1" and an empty value give 400 rather
    // than counting as absent.
    if (!valid || number < 0)
        throw DomainRefusal::badRequest(QString("参数 %1 无效").arg(key));
    return number;
}

DomainRoutes::DomainRoutes(Server &server, Authenticator authenticate)
    : m_server(server)
    , m_authenticate(std::move(authenticate))
{
}

void DomainRoutes::add(const QByteArray &method, const QString &pattern, Handler handler, Access access)
{
    addRaw(
        method, pattern,
        [handler = std::move(handler)](const DomainCall &call) { return HttpResponse::json(handler(call)); }, access);
}

// The route's closure keeps this, so the object must stay at its address for as long as the server
// may dispatch requests. It also keeps the pattern without "/v1", the form that refuseNext entries
// are matched against.
void DomainRoutes::addRaw(const QByteArray &method, const QString &pattern, RawHandler handler, Access access)
{
    m_server.route(method, "/v1" + pattern,
                   [this, method, pattern, handler = std::move(handler), access](const HttpRequest &request) {
                       return answer(request, method, pattern, handler, access);
                   });
}

void DomainRoutes::refuseNext(const QByteArray &method, const QString &pattern, DomainRefusal refusal, int count)
{
    m_refusals.append({method, pattern, std::move(refusal), count});
}

// Uses up one count of the oldest entry for this route and throws it; without a match it returns
// and the request goes on. With a count of 2, the first request leaves 1 and the second removes
// the entry.
void DomainRoutes::takeRefusal(const QByteArray &method, const QString &pattern)
{
    for (qsizetype index = 0; index < m_refusals.size(); ++index) {
        auto &refusal = m_refusals[index];
        if (refusal.method != method || refusal.pattern != pattern)
            continue;
        // Copied before the removal, because removeAt ends the life of the element that the
        // reference points to.
        const auto taken = refusal.refusal;
        if (--refusal.count <= 0)
            m_refusals.removeAt(index);
        throw taken;
    }
}

HttpResponse DomainRoutes::answer(const HttpRequest &request, const QByteArray &method, const QString &pattern,
                                  const RawHandler &handler, Access access)
{
    try {
        // Runs before the token check, so such a path is answered 404 even without a token.
        for (const auto &value : request.params) {
            if (value == "." || value == "..")
                throw DomainRefusal::notFound("接口不存在");
        }
        // The call refers to the request without copying it, so a handler must not keep the call
        // after returning.
        DomainCall call{request, {}, request.bearer().value_or(QString()), {}};
        if (access == Access::Token) {
            // An empty token is refused without asking the authenticator.
            const auto caller = call.token.isEmpty() ? std::nullopt : m_authenticate(call.token);
            if (!caller)
                throw DomainRefusal::unauthorized();
            call.callerId = *caller;
        }
        // Placed after the token check so that a request answered 401 doesn't use up a planned
        // refusal, and before parsing so that a malformed body can't hide one. The handler hasn't
        // run yet, so nothing has changed.
        takeRefusal(method, pattern);
        call.body = parseBody(request);
        return handler(call);
    } catch (const DomainRefusal &refusal) {
        return refusal.response();
    }
}

} // namespace dravik::standin
