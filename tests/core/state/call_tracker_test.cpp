#include "core/state/call_tracker.h"

#include "core/state/read_state.h"
#include "core/store/local_store.h"
#include "signed_in_state.h"
#include "support/manual_clock.h"

namespace dravik::test {
namespace {

using standin::Fault;
using testing::ElementsAre;

class CallTrackerTest : public SignedInStateTest {
protected:
    CallTracker &calls() { return state().callTracker(); }

    // The states of the calls told to the screens, in order.
    void watchCalls()
    {
        // The watcher is the connection's context object, so the connection ends when the watcher
        // is destroyed.
        QObject::connect(&calls(), &CallTracker::callEvent, &watcher,
                         [this](const CallRecord &call) { told.append(call.id() + ":" + call.state()); });
    }

    // Rings the user, and waits until event sync has brought the call in.
    QString ring(Duration ringFor = standin::Activity::kRingTime)
    {
        const auto callId = service.domain().activity().ring(directId, bobId, aliceId, "audio", ringFor);
        // Without an earlier watchCalls() this condition could never hold. Emptying the list
        // afterwards leaves only what is told after the ring, so a test can expect the call's
        // ending as the first entry.
        waitUntil([&] { return told.contains(callId + ":ringing"); });
        told.clear();
        return callId;
    }

    qsizetype fetches(const QString &callId)
    {
        return service.server().logged("GET", "/v1/calls/" + callId.toUtf8()).size();
    }

    QObject watcher;
    QStringList told;
};

TEST_F(CallTrackerTest, ARingingCallForTheUserBecomesTheIncomingCallUntilItEnds)
{
    signIn();
    watchCalls();
    const auto callId = ring();
    ASSERT_TRUE(state().incomingCall());
    EXPECT_FALSE(state().incomingCall()->acceptRequested());

    wait(calls().incoming(callId, "accept"));
    EXPECT_EQ(state().incomingCall()->id(), callId);
    // Accepting only marks the request; the call stays the incoming one until it ends.
    EXPECT_TRUE(state().incomingCall()->acceptRequested());

    // Once it has ended it is final: a later report of it ringing fetches nothing and tells nothing.
    service.domain().activity().act(callId, bobId, "cancel");
    waitUntil([&] { return calls().isCallTerminal(callId); });
    EXPECT_FALSE(state().incomingCall());
    // Counted after the end, so an equal count below shows that the late report sent no GET for
    // this call.
    const auto fetched = fetches(callId);
    wait(calls().incoming(callId));
    EXPECT_EQ(fetches(callId), fetched);
    EXPECT_EQ(told.last(), callId + ":cancelled");
}

TEST_F(CallTrackerTest, AnExpiredRingIsMissedAndARejectedOneEndsWithTheServicesAnswer)
{
    signIn();
    watchCalls();
    const auto expired = ring(10s);
    // The clock moves by the ring's full 10 seconds, so the call has run out of time when it is
    // reported again.
    clock.advance(10s);
    wait(calls().incoming(expired));
    EXPECT_FALSE(state().incomingCall());
    EXPECT_TRUE(calls().isCallTerminal(expired));
    EXPECT_THAT(told, ElementsAre(expired + ":missed"));

    const auto rejected = ring();
    wait(calls().incoming(rejected, "reject"));
    EXPECT_FALSE(state().incomingCall());
    EXPECT_TRUE(calls().isCallTerminal(rejected));
    EXPECT_EQ(service.domain().activity().call(rejected).value("state"), "rejected");
    EXPECT_EQ(told.first(), rejected + ":rejected");

    wait(calls().incoming("no-such-call"));
    EXPECT_TRUE(calls().isCallTerminal("no-such-call"));
}

TEST_F(CallTrackerTest, TheCallsChannelCarriesIntentsAndPushIds)
{
    signIn();
    watchCalls();
    const auto callId = ring();
    // A default QJsonValue is null, so every method handled here, even the unknown one at the end,
    // must answer null.
    const auto handle = [&](const QString &method, const QJsonValue &argument) {
        EXPECT_EQ(wait(calls().handleChannelCall(method, argument)), QJsonValue());
    };
    handle("callIntent", QJsonObject{{"call_id", callId}, {"action", "accept"}});
    EXPECT_TRUE(state().incomingCall()->acceptRequested());
    handle("pushId", "push-3");
    EXPECT_EQ(domain().activity().pushBinding(aliceId).value("push_id"), "push-3");
    handle("noSuchMethod", QJsonValue());
}

TEST_F(CallTrackerTest, ACallThatEndsWhileItsFetchIsUnderWayIsNotToldAsRinging)
{
    signIn();
    watchCalls();
    const auto callId = ring();
    service.server().faultRoute("GET", "/v1/calls/{call}", Fault::delayBy(2s));
    const auto fetched = fetches(callId);
    const auto tracking = calls().incoming(callId);
    // Waiting for the logged request makes sure the fetch is under way before the call ends. Its
    // answer is held back until the clock moves 2 seconds, so it arrives after the ending.
    waitUntil([&] { return fetches(callId) > fetched; });
    calls().terminalCall(CallRecord(service.domain().activity().setState(callId, "ended")));
    clock.advance(2s);
    wait(tracking);
    EXPECT_FALSE(state().incomingCall());
    EXPECT_FALSE(told.contains(callId + ":ringing"));
    EXPECT_EQ(told.first(), callId + ":ended");
}

TEST_F(CallTrackerTest, NotificationsFollowTheBindingAndOpenOnlyWhatIsTheUsers)
{
    service.domain().activity().bindPush(aliceId, "getui", "push-1");
    signIn();
    wait(calls().initializeNotifications());
    ASSERT_TRUE(calls().notifications());
    const auto binding = calls().notifications()->bindingId();
    EXPECT_FALSE(binding.isEmpty());

    QJsonObject payload{
        {"user_id", aliceId}, {"org_id", organizationId}, {"binding_id", "another"}, {"conversation_id", directId}};
    EXPECT_FALSE(wait(calls().handleMessageNotification(payload)));
    // Only the binding id changes between the refused payload and the accepted one, so the refusal
    // rests on that field.
    payload.insert("binding_id", binding);
    EXPECT_TRUE(wait(calls().handleMessageNotification(payload)));
    EXPECT_EQ(calls().pendingNotificationConversation()->id(), directId);

    // Taking with a different id returns nothing and still drops the pending conversation, so it
    // has to be opened again before the matching take.
    EXPECT_FALSE(calls().takeNotificationConversation("other"));
    EXPECT_FALSE(calls().pendingNotificationConversation());
    EXPECT_TRUE(wait(calls().openNotificationConversation(directId)));
    EXPECT_EQ(calls().takeNotificationConversation(directId)->id(), directId);
}

TEST_F(CallTrackerTest, HandsOverTheReadPositionOfEveryConversation)
{
    service.domain().conversations().post(directId, bobId, "text", QJsonObject{{"text", "在吗"}});
    signIn();
    wait(state().refresh());
    wait(calls().initializeNotifications());
    wait(store().markRead(directId, 1));
    // A sync that starts later, such as one after events, supersedes this one and hands over in its place.
    calls().syncNotificationState();
    // Events of the sign-in may still refresh the counts meanwhile; each refresh hands over again.
    const auto handed = [&] { return calls().notifications()->state().conversations; };
    // Both counts are read afresh on each pass, as they may change during the wait. The emptiness
    // check comes first because first() needs a list with an entry.
    waitUntil([&] {
        return !handed().isEmpty() && handed().first().readSeq == 1 &&
               handed().first().unreadCount == state().unreadCounts().value(directId);
    });
    ASSERT_EQ(handed().size(), 1);
    EXPECT_EQ(handed().first().conversationId, directId);
}

TEST_F(CallTrackerTest, APushIdThatCannotBeRegisteredLeavesItsError)
{
    signIn();
    service.refuseNext("POST", "/devices/push", {503, "unavailable", "推送服务不可用"});
    wait(calls().registerPush("push-2"));
    EXPECT_EQ(calls().pushError(), "后台推送未就绪：推送服务不可用");
    // The refusal covered one request, so the same push id now registers, and success clears the
    // earlier error.
    wait(calls().registerPush("push-2"));
    EXPECT_EQ(calls().pushError(), std::nullopt);
    EXPECT_EQ(service.domain().activity().pushBinding(aliceId).value("push_id"), "push-2");
}

} // namespace
} // namespace dravik::test
