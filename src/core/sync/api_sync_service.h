// Event sync's service, as the session's client reaches it: the event log under "/events", its acknowledgement,
// presence, and the change signal at "/events/ws" with the session's token.
#pragma once

#include "core/sync/sync_service.h"

#include <memory>

namespace dravik {

class Api;

class ApiSyncService : public SyncService {
public:
    explicit ApiSyncService(std::shared_ptr<Api> api);

    Task<QJsonObject> events(qint64 cursor, int limit) override;
    Task<> acknowledge(qint64 cursor) override;
    Task<> reportPresence() override;
    WebSocketRequest changeSignal(qint64 cursor) const override;

private:
    std::shared_ptr<Api> m_api;
};

} // namespace dravik
