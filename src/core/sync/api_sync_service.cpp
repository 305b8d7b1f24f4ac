/*
 * Maps each call of event sync onto one request of the shared Api. Reading and acknowledging hand
 * on the Api's own tasks, so a failed request reaches the caller as that task's failure.
 */
#include "core/sync/api_sync_service.h"

#include "core/api/api.h"

namespace dravik {

namespace {

// Awaits the call to its end and drops only the answer's content; an exception from the call still
// passes through.
Task<> ignoringAnswer(Task<QJsonObject> call)
{
    co_await call;
}

} // namespace

ApiSyncService::ApiSyncService(std::shared_ptr<Api> api)
    : m_api(std::move(api))
{
}

Task<QJsonObject> ApiSyncService::events(qint64 cursor, int limit)
{
    return m_api->get(ApiPath("events"), {{"cursor", QString::number(cursor)}, {"limit", QString::number(limit)}});
}

Task<> ApiSyncService::acknowledge(qint64 cursor)
{
    return ignoringAnswer(m_api->request("POST", ApiPath("events/ack"), OrderedJson{{"cursor", cursor}}));
}

Task<> ApiSyncService::reportPresence()
{
    return ignoringAnswer(m_api->request("POST", ApiPath("presence"), OrderedJson{}));
}

WebSocketRequest ApiSyncService::changeSignal(qint64 cursor) const
{
    WebSocketRequest request{
        m_api->socketUri(ApiPath("events/ws"), {{"cursor", QString::number(cursor)}}), {}, m_api->tls()};
    // The token is read anew for each request built, so a reconnect uses the one the Api holds
    // then. Without a token the header is left out.
    if (const auto &token = m_api->token())
        request.headers.append({"Authorization", "Bearer " + token->toUtf8()});
    return request;
}

} // namespace dravik
