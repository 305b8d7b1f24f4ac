// The event log and its acknowledgement, presence, calls, tasks, device history's policy and push bindings.
#include "base/clock.h"
#include "base/time.h"
#include "support/service/service_domain.h"

namespace dravik::standin {

namespace {

// The call as one of its parties may see it.
QJsonObject partyCall(Activity &activity, const DomainCall &call)
{
    // The record is fetched first, as only its caller_id and callee_id show who the parties are.
    // Others are refused with an exception, so a handler can call this just for the check.
    const auto record = activity.call(call.param("call"));
    if (record.value("caller_id").toString() != call.callerId && record.value("callee_id").toString() != call.callerId)
        throw DomainRefusal::forbidden("不是此通话的成员");
    return record;
}

} // namespace

void addActivityRoutes(DomainRoutes &routes, ServiceDomain &domain)
{
    // The handlers capture these references, which means the domain's objects and not this
    // function's locals. They stay valid after it returns, as long as the domain outlives the
    // routes.
    auto &events = domain.events();
    auto &directory = domain.directory();
    auto &activity = domain.activity();

    routes.add("GET", "/events", [&](const DomainCall &call) {
        // Without a cursor the page is asked from 0, and without a limit at the largest size.
        // Reading acknowledges nothing; that takes the separate call below.
        const auto cursor = call.queryInteger("cursor").value_or(0);
        const auto page =
            events.page(call.callerId, cursor, call.queryInteger("limit").value_or(EventLog::kLargestPage));
        auto reply = listOf(page.items);
        reply.insert("next_cursor", page.nextCursor);
        return reply;
    });

    routes.add("POST", "/events/ack", [&](const DomainCall &call) {
        events.acknowledge(call.callerId, call.integer("cursor"));
        return QJsonObject();
    });

    routes.add("POST", "/presence", [&](const DomainCall &call) {
        // Presence is reported every half minute; telling everyone each time would flood the log.
        directory.updateMemberSilently(call.callerId, {{"online", true}, {"last_seen", formatTime(now())}});
        return QJsonObject();
    });

    routes.add("GET", "/calls", [&](const DomainCall &call) { return listOf(activity.callsOf(call.callerId)); });

    routes.add("POST", "/calls", [&](const DomainCall &call) {
        const auto mode = call.text("mode");
        // Both checks come before ring(), so a refused request leaves no call behind.
        if (mode != "audio" && mode != "video")
            throw DomainRefusal::badRequest("通话方式无效");
        if (call.text("client_call_id").isEmpty())
            throw DomainRefusal::badRequest("通话缺少客户端编号");
        const auto id = activity.ring(call.text("conversation_id"), call.callerId, call.text("callee_id"), mode,
                                      Activity::kRingTime);
        return activity.call(id);
    });

    routes.add("POST", "/calls/{call}/token", [&](const DomainCall &call) {
        // The returned record is dropped; the call is made for its refusal, before a media token
        // is handed out.
        partyCall(activity, call);
        return activity.mediaToken(call.param("call"), call.callerId);
    });

    routes.add("GET", "/calls/{call}", [&](const DomainCall &call) {
        // Runs before the record is read, so that a call whose time is up is not reported in its
        // old state.
        activity.expireIfDue(call.param("call"));
        return partyCall(activity, call);
    });

    routes.add("POST", "/calls/{call}/actions", [&](const DomainCall &call) {
        // Has to come before act(), or an answer arriving after the ringing time would meet a call
        // that still looks open.
        activity.expireIfDue(call.param("call"));
        partyCall(activity, call);
        return activity.act(call.param("call"), call.callerId, call.text("action"));
    });

    routes.add("GET", "/tasks",
               [&](const DomainCall &call) { return listOf(activity.tasks(directory.organizationOf(call.callerId))); });

    routes.add("GET", "/history/policy", [&](const DomainCall &call) {
        // An organization whose policy was not set reports version 0.
        return QJsonObject{{"version", directory.historyPolicy(directory.organizationOf(call.callerId))}};
    });

    routes.add("GET", "/devices/push", [&](const DomainCall &call) { return activity.pushBinding(call.callerId); });

    routes.add("POST", "/devices/push", [&](const DomainCall &call) {
        return activity.bindPush(call.callerId, call.text("provider"), call.text("push_id"));
    });
}

} // namespace dravik::standin
