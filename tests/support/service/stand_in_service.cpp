#include "support/service/stand_in_service.h"

namespace dravik::standin {

namespace {

const QString kChangeSignalPath = "/v1/events/ws";

DomainRequest toDomain(const HttpRequest &request)
{
    DomainRequest domainRequest;
    domainRequest.method = request.method;
    domainRequest.path = request.rawPath;
    domainRequest.query = request.rawQuery;
    domainRequest.authorization = request.header("Authorization").value_or(QByteArray());
    domainRequest.contentType = request.header("Content-Type").value_or(QByteArray());
    domainRequest.body = request.body;
    return domainRequest;
}

// The server's pattern for one of the domain's: its "*" segments become placeholders.
QString serverPattern(const QString &pattern)
{
    auto segments = pattern.split('/');
    int placeholders = 0;
    for (auto &segment : segments) {
        if (segment == "*")
            segment = QString("{id%1}").arg(placeholders++);
    }
    return "/v1" + segments.join('/');
}

} // namespace

StandInService::StandInService()
{
    for (const auto &pattern : m_domain.patterns()) {
        m_server.route("*", serverPattern(pattern), [this](const HttpRequest &request) {
            const auto reply = m_domain.handle(toDomain(request));
            return HttpResponse::json(reply.body, reply.status);
        });
    }
    m_server.webSocket(
        kChangeSignalPath,
        [this](const HttpRequest &upgrade) -> std::optional<HttpResponse> {
            if (m_domain.authenticate(upgrade.header("Authorization").value_or(QByteArray())))
                return std::nullopt;
            const auto refusal = DomainRefusal::unauthorized().reply();
            return HttpResponse::json(refusal.body, refusal.status);
        },
        [this](QWebSocket *socket, const HttpRequest &upgrade) {
            const auto memberId = m_domain.authenticate(upgrade.header("Authorization").value_or(QByteArray()));
            bool valid = false;
            const auto cursor = upgrade.queryValue("cursor").value_or("0").toLongLong(&valid);
            m_domain.changeSignals().attach(socket, memberId.value_or(QString()), valid ? cursor : 0);
        });
}

} // namespace dravik::standin
