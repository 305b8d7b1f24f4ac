#include "support/service/service_domain.h"

namespace dravik::standin {

ServiceDomain::ServiceDomain()
    : m_directory(m_events)
    , m_conversations(m_directory, m_events)
    , m_activity(m_conversations, m_events)
    , m_changeSignals(m_events)
{
    addSessionRoutes(m_routes, *this);
    addDirectoryRoutes(m_routes, *this);
    addConversationRoutes(m_routes, *this);
    addActivityRoutes(m_routes, *this);
}

DomainReply ServiceDomain::handle(const DomainRequest &request)
{
    return m_routes.dispatch(request, [this](const QString &token) { return m_directory.memberOfToken(token); });
}

std::optional<QString> ServiceDomain::authenticate(const QByteArray &authorization) const
{
    const auto token = bearerToken(authorization);
    return token.isEmpty() ? std::nullopt : m_directory.memberOfToken(token);
}

} // namespace dravik::standin
