// What event sync asks of the service: pages of the event log, acknowledgements, presence reports, and the address
// of the change signal. The session's service client answers it; event sync knows nothing else of HTTP.
#pragma once

#include "base/task.h"
#include "platform/web_socket.h"

#include <QJsonObject>

namespace dravik {

class SyncService {
public:
    virtual ~SyncService() = default;

    // The page of at most `limit` events after the cursor, as the service answers it.
    virtual Task<QJsonObject> events(qint64 cursor, int limit) = 0;
    virtual Task<> acknowledge(qint64 cursor) = 0;
    virtual Task<> reportPresence() = 0;

    // The WebSocket that signals new events after the cursor.
    virtual WebSocketRequest changeSignal(qint64 cursor) const = 0;
};

} // namespace dravik
