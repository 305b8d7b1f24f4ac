// The stand-in service's whole state, in parts that tests seed and inspect: `directory()` (organizations, members,
// tokens, departments), `conversations()` (messages and reads), `activity()` (calls, tasks, push bindings) and
// `events()` (the event log), `enrollments()` (invitations for people to join), `runtimeMetadata()` (agents' hosts).
// `changeSignals()` serves the sockets of /v1/events/ws. StandInService puts all of it on a server.
#pragma once

#include "support/service/activity.h"
#include "support/service/agent_oversight.h"
#include "support/service/conversations.h"
#include "support/service/directory.h"
#include "support/service/domain_routes.h"
#include "support/service/event_log.h"
#include "support/service/event_signals.h"
#include "support/service/human_enrollments.h"
#include "support/service/runtime_metadata.h"

namespace dravik::standin {

class ServiceDomain {
public:
    ServiceDomain();
    Q_DISABLE_COPY_MOVE(ServiceDomain)

    // The member a bearer token signs in, if any.
    std::optional<QString> authenticate(const QString &token) const { return m_directory.memberOfToken(token); }

    EventLog &events() { return m_events; }
    Directory &directory() { return m_directory; }
    Conversations &conversations() { return m_conversations; }
    Activity &activity() { return m_activity; }
    EventSignals &changeSignals() { return m_changeSignals; }
    HumanEnrollments &enrollments() { return m_enrollments; }
    RuntimeMetadata &runtimeMetadata() { return m_runtimeMetadata; }
    AgentOversight &agentOversight() { return m_agentOversight; }

private:
    EventLog m_events;
    Directory m_directory;
    Conversations m_conversations;
    Activity m_activity;
    EventSignals m_changeSignals;
    HumanEnrollments m_enrollments;
    RuntimeMetadata m_runtimeMetadata;
    AgentOversight m_agentOversight;
};

// Each adds the endpoints of one area.
void addSessionRoutes(DomainRoutes &routes, ServiceDomain &domain);
void addDirectoryRoutes(DomainRoutes &routes, ServiceDomain &domain);
void addConversationRoutes(DomainRoutes &routes, ServiceDomain &domain);
void addActivityRoutes(DomainRoutes &routes, ServiceDomain &domain);
void addEnrollmentRoutes(DomainRoutes &routes, ServiceDomain &domain);
// What administrators do: members made by hand, departments, invitations for people and agents' runtime metadata.
// The address is the service's own, as an invitation names it.
void addAdministrationRoutes(DomainRoutes &routes, ServiceDomain &domain, std::function<QString()> address);
void addOversightRoutes(DomainRoutes &routes, ServiceDomain &domain);

} // namespace dravik::standin
