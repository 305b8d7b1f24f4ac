// The stand-in service as tests and the program start it: the server on loopback, carrying the domain's endpoints
// and its change signal. Tests seed and inspect the state through `domain()` and steer the network through `server()`.
#pragma once

#include "support/service/agent_inputs.h"
#include "support/service/agent_quotas.h"
#include "support/service/feedback.h"
#include "support/service/file_tree.h"
#include "support/service/history_relay.h"
#include "support/service/image_uploads.h"
#include "support/service/releases.h"
#include "support/service/server.h"
#include "support/service/service_domain.h"
#include "support/service/stored_files.h"

namespace dravik::standin {

class StandInService {
public:
    // Port 0 takes any free port.
    explicit StandInService(quint16 port = 0);
    Q_DISABLE_COPY_MOVE(StandInService)

    ServiceDomain &domain() { return m_domain; }
    HistoryRelay &history() { return m_history; }
    StoredFiles &files() { return m_files; }
    FileTree &fileTree() { return m_tree; }
    ImageUploads &uploads() { return m_uploads; }
    AgentInputs &agentInputs() { return m_agentInputs; }
    Feedback &feedback() { return m_feedback; }
    AgentQuotas &quotas() { return m_quotas; }
    Releases &releases() { return m_releases; }
    Server &server() { return m_server; }
    QString address() const { return m_server.address(); }
    // Turns the next requests to one of the domain's endpoints down with the service's error body; the pattern is
    // as the domain writes it, below "/v1": "/conversations/{conversation}/messages".
    void refuseNext(const QByteArray &method, const QString &pattern, DomainRefusal refusal, int count = 1)
    {
        m_routes.refuseNext(method, pattern, std::move(refusal), count);
    }

private:
    // The domain outlives the server, which owns the sockets that the domain signals.
    ServiceDomain m_domain;
    HistoryRelay m_history;
    StoredFiles m_files;
    FileTree m_tree{m_files, m_domain.directory(), m_domain.conversations()};
    ImageUploads m_uploads;
    AgentInputs m_agentInputs{m_domain.conversations()};
    Feedback m_feedback{m_domain.directory()};
    AgentQuotas m_quotas{m_domain.directory()};
    Releases m_releases;
    Server m_server;
    DomainRoutes m_routes;
};

} // namespace dravik::standin
