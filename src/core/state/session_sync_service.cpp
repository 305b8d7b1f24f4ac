/*
 * Translates each need of event sync into one request of the shared client, and builds the web
 * socket request without opening it.
 */
#include "core/state/session_sync_service.h"

#include "core/api/api.h"

namespace dravik {

namespace {

// Drops the reply but still waits for it, so a failed request fails the returned task too.
Task<> requested(Task<QJsonObject> request)
{
    co_await request;
}

} // namespace

SessionSyncService::SessionSyncService(std::shared_ptr<Api> api)
    : m_api(std::move(api))
{
}

Task<QJsonObject> SessionSyncService::events(qint64 cursor, int limit)
{
    return m_api->get(ApiPath("events"), {{"cursor", QString::number(cursor)}, {"limit", QString::number(limit)}});
}

Task<> SessionSyncService::acknowledge(qint64 cursor)
{
    return requested(m_api->request("POST", ApiPath("events/ack"), OrderedJson{{"cursor", cursor}}));
}

Task<> SessionSyncService::reportPresence()
{
    return requested(m_api->request("POST", ApiPath("presence"), OrderedJson()));
}

WebSocketRequest SessionSyncService::changeSignal(qint64 cursor) const
{
    WebSocketRequest request;
    request.url = m_api->socketUri(ApiPath("events/ws"), {{"cursor", QString::number(cursor)}});
    // Without a token the request goes out with no Authorization header. The cursor travels in the
    // address either way.
    if (const auto &token = m_api->token())
        request.headers.append({"Authorization", "Bearer " + token->toUtf8()});
    request.tls = m_api->tls();
    return request;
}

} // namespace dravik
