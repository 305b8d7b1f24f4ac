// What event sync asks of the service, answered by the session's service client.
#pragma once

#include "core/sync/sync_service.h"

#include <memory>

namespace dravik {

class Api;

class SessionSyncService : public SyncService {
public:
    explicit SessionSyncService(std::shared_ptr<Api> api);

    Task<QJsonObject> events(qint64 cursor, int limit) override;
    Task<> acknowledge(qint64 cursor) override;
    Task<> reportPresence() override;
    WebSocketRequest changeSignal(qint64 cursor) const override;

private:
    std::shared_ptr<Api> m_api;
};

} // namespace dravik
