// The stand-in service's whole state and the endpoints that read and change it. Transport-free: the server hands
// each request to `handle` and each change-signal socket to `changeSignals()`. Tests seed and inspect the state through
// the parts: `directory()`, `conversations()`, `activity()` and `events()`.
#pragma once

#include "support/service/activity.h"
#include "support/service/conversations.h"
#include "support/service/directory.h"
#include "support/service/domain_routes.h"
#include "support/service/event_log.h"
#include "support/service/event_signals.h"

namespace dravik::standin {

class ServiceDomain {
public:
    ServiceDomain();
    Q_DISABLE_COPY_MOVE(ServiceDomain)

    DomainReply handle(const DomainRequest &request);
    // The path patterns below "/v1" that `handle` knows; "*" stands for one id.
    QStringList patterns() const { return m_routes.patterns(); }
    // The member an "Authorization" header signs in, if any.
    std::optional<QString> authenticate(const QByteArray &authorization) const;

    EventLog &events() { return m_events; }
    Directory &directory() { return m_directory; }
    Conversations &conversations() { return m_conversations; }
    Activity &activity() { return m_activity; }
    // Where the server hands the sockets of /v1/events/ws, once it has checked their token.
    EventSignals &changeSignals() { return m_changeSignals; }

private:
    EventLog m_events;
    Directory m_directory;
    Conversations m_conversations;
    Activity m_activity;
    EventSignals m_changeSignals;
    DomainRoutes m_routes;
};

// Each adds the endpoints of one area.
void addSessionRoutes(DomainRoutes &routes, ServiceDomain &domain);
void addDirectoryRoutes(DomainRoutes &routes, ServiceDomain &domain);
void addConversationRoutes(DomainRoutes &routes, ServiceDomain &domain);
void addActivityRoutes(DomainRoutes &routes, ServiceDomain &domain);

} // namespace dravik::standin
