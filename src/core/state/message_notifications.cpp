#include "core/state/message_notifications.h"

#include "core/api/api.h"
#include "core/records/replies.h"

namespace dravik {
namespace {

const QString kPushProvider = "getui";

} // namespace

MessageNotifications::MessageNotifications(std::shared_ptr<Api> api, std::function<bool()> isCurrent,
                                           QString organizationId, QString userId)
    : m_api(std::move(api))
    , m_isCurrent(std::move(isCurrent))
    , m_organizationId(std::move(organizationId))
    , m_userId(std::move(userId))
{
}

Task<> MessageNotifications::initialize()
{
    if (!m_initializing || m_initializing->done())
        m_initializing = runInitialization();
    co_await *m_initializing;
}

Task<> MessageNotifications::runInitialization()
{
    if (!co_await settled(refreshServer()))
        co_return;
    if (current()) {
        m_error = "通知连接未就绪，请稍后刷新";
        emit changed();
    }
}

Task<> MessageNotifications::refresh()
{
    const auto failure = co_await settled(refreshInOrder());
    if (failure && current()) {
        m_error = "无法读取通知状态，请重试";
        emit changed();
    }
}

Task<> MessageNotifications::refreshInOrder()
{
    co_await refreshServer();
    co_await refreshNative();
    co_await syncPreference();
}

Task<> MessageNotifications::refreshServer()
{
    const auto reply = co_await m_api->request("GET", ApiPath("devices") / "push");
    if (!current())
        co_return;
    m_serverState = reply;
    m_bindingId = PushBindingReply(reply).bindingId();
    m_error.reset();
    emit changed();
}

Task<> MessageNotifications::refreshNative()
{
    // No native notification service on the desktop: its state stays empty.
    co_return;
}

Task<> MessageNotifications::syncPreference()
{
    // Without a native state there is no preference to carry to the service.
    co_return;
}

Task<> MessageNotifications::registerPush(QString pushId)
{
    co_await m_api->request("POST", ApiPath("devices") / "push",
                            OrderedJson{{"provider", kPushProvider}, {"push_id", pushId}});
    if (current())
        co_await refreshServer();
}

void MessageNotifications::updateContext(const QString &activeConversationId, bool foreground)
{
    if (!current())
        return;
    m_state.activeConversationId = activeConversationId;
    m_state.foreground = foreground;
    handOver();
}

Task<> MessageNotifications::updateState(QString activeConversationId, QList<ConversationState> conversations,
                                         bool foreground)
{
    if (!current())
        co_return;
    m_state = State{std::move(conversations), std::move(activeConversationId), foreground};
    handOver();
}

void MessageNotifications::onEvents(const QList<EventRecord> &)
{
    // The native service would learn of new messages here; the desktop has none.
}

void MessageNotifications::dispose()
{
    m_disposed = true;
    m_bindingId.clear();
    m_serverState = {};
    m_nativeState = {};
    m_state = {};
}

void MessageNotifications::handOver()
{
    // The desktop has no native notification service to hand the state to; the state is kept for inspection.
}

} // namespace dravik
