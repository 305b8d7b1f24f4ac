#include "core/state/outbox.h"

#include "core/store/local_store.h"
#include "signed_in_state.h"
#include "support/manual_clock.h"

#include <QJsonDocument>

namespace dravik::test {
namespace {

using standin::Fault;
using standin::HttpRequest;
using testing::ElementsAre;
using testing::IsEmpty;

// The pattern with its placeholder is for setting faults on every conversation at once; the
// request log is searched with the concrete path from messagesPath().
const QString kMessagesRoute = "/v1/conversations/{conversation}/messages";

OrderedJson text(const QString &text)
{
    return OrderedJson{{"text", text}};
}

// A body that is not JSON, or one without the field, gives an empty string, so a comparison with a
// known id fails instead of crashing.
QString clientIdOf(const HttpRequest &request)
{
    return request.json().value_or(QJsonObject()).value("client_message_id").toString();
}

class OutboxTest : public SignedInStateTest {
protected:
    Outbox &outbox() { return state().outbox(); }

    QList<OutboxRow> pending() { return wait(store().pending()); }

    QByteArray messagesPath(const QString &conversationId) const
    {
        return "/v1/conversations/" + conversationId.toUtf8() + "/messages";
    }
};

TEST_F(OutboxTest, MessagesQueuedOfflineSurviveARestartAndGoOutOnceInOrder)
{
    signIn();
    // Set only after the sign-in, which needs no messages route; from here on a send finishes with
    // its row still queued.
    service.server().faultRoute("*", kMessagesRoute, Fault::refuse());
    wait(outbox().sendWithClientId(directId, "text", text("一")));
    wait(outbox().sendWithClientId(directId, "text", text("二")));
    const auto queued = pending();
    ASSERT_EQ(queued.size(), 2);
    // No error means that the service was not reached, so the row stays due for the next flush.
    EXPECT_EQ(queued[0].error, std::nullopt);
    EXPECT_EQ(queued[1].error, std::nullopt);
    EXPECT_THAT(serviceTexts(directId), IsEmpty());

    // The state is stopped before the faults are cleared, so that only the restarted one can
    // deliver the two rows.
    stop();
    service.server().clearFaults();
    start();
    ASSERT_TRUE(state().signedIn());

    // The live connection coming up flushes the queue.
    waitUntil([&] { return serviceTexts(directId).size() == 2 && !outbox().flushRunning(); });
    // One more flush on the drained queue must add nothing: ElementsAre would fail on a third
    // text.
    wait(outbox().flush());
    EXPECT_THAT(serviceTexts(directId), ElementsAre("一", "二"));
    EXPECT_THAT(pending(), IsEmpty());
    const auto stored = wait(store().messages(directId));
    ASSERT_EQ(stored.size(), 2);
    // The id of the queued row comes back as the client message id of the stored message, which
    // ties the two together after the restart.
    EXPECT_EQ(stored[0].clientMessageId(), queued[0].id);
    EXPECT_EQ(stored[1].clientMessageId(), queued[1].id);
    EXPECT_EQ(state().latestMessages().value(directId).id(), stored[1].id());
}

TEST_F(OutboxTest, ARefusedMessageKeepsItsErrorWithoutHoldingUpTheRestAndItsRetryKeepsItsId)
{
    // Added before the sign-in, so that the first lists already hold the group.
    const auto groupId = service.domain().conversations().addGroup(aliceId, "项目组", {aliceId, bobId});
    signIn();
    // Only the next matching request is rejected, so the send to the group must come first; the
    // direct message then passes.
    service.refuseNext("POST", "/conversations/{conversation}/messages",
                       {422, "content_rejected", "消息内容未通过审核"});
    wait(outbox().sendWithClientId(groupId, "text", text("被拒"), "client-refused"));
    wait(outbox().sendWithClientId(directId, "text", text("照常")));
    // A pass that the sign-in started may still be running: the send's own pass then follows it.
    waitUntil([&] { return serviceTexts(directId).size() == 1 && !outbox().flushRunning(); });

    const auto rows = pending();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].id, "client-refused");
    EXPECT_EQ(rows[0].error, "消息内容未通过审核");
    EXPECT_THAT(serviceTexts(directId), ElementsAre("照常"));

    // A refused row waits for its retry: flushes leave it alone.
    wait(outbox().flush());
    EXPECT_EQ(logged("POST", messagesPath(groupId)).size(), 1);

    wait(outbox().retry("client-refused"));
    EXPECT_THAT(pending(), IsEmpty());
    EXPECT_THAT(serviceTexts(groupId), ElementsAre("被拒"));
    const auto attempts = logged("POST", messagesPath(groupId));
    // The rejected attempt and the retry make two requests, both with the id given by the caller.
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(clientIdOf(attempts[0]), "client-refused");
    EXPECT_EQ(clientIdOf(attempts[1]), "client-refused");
}

TEST_F(OutboxTest, AMessageQueuedDuringAPassGoesOutWithTheOneThatFollows)
{
    signIn();
    service.server().faultRoute("POST", kMessagesRoute, Fault::delayBy(5s));
    const auto first = outbox().sendWithClientId(directId, "text", text("先"));
    // The first request must have met the delay before the faults are cleared. It keeps its five
    // seconds, while the second message is sent without any.
    waitUntil([&] { return logged("POST", messagesPath(directId)).size() == 1; });
    service.server().clearFaults();
    ASSERT_TRUE(outbox().flushRunning());

    // The running pass read the queue before this row was added; the send returns without waiting for it.
    wait(outbox().sendWithClientId(directId, "text", text("后")));
    // The first row is still unanswered and the second still unsent, so both are in the store.
    EXPECT_EQ(pending().size(), 2);

    clock.advance(5s);
    wait(first);
    waitUntil([&] { return !outbox().flushRunning() && serviceTexts(directId).size() == 2; });
    EXPECT_THAT(serviceTexts(directId), ElementsAre("先", "后"));
    EXPECT_THAT(pending(), IsEmpty());
}

TEST_F(OutboxTest, AMessageWhoseAnswerWasLostIsSentAgainWithItsIdAndKeptOnce)
{
    signIn();
    // The service keeps the message but the connection ends before the answer, so the sender
    // cannot tell this from a failed send.
    service.server().faultRoute("POST", kMessagesRoute, Fault::commitThenDrop());
    wait(outbox().sendWithClientId(directId, "text", text("一次")));
    EXPECT_THAT(serviceTexts(directId), ElementsAre("一次"));
    ASSERT_EQ(pending().size(), 1);
    EXPECT_EQ(pending()[0].error, std::nullopt);

    service.server().clearFaults();
    wait(outbox().flush());
    // Two requests reached the service, yet it holds one text, since both carried the same client
    // id.
    EXPECT_THAT(serviceTexts(directId), ElementsAre("一次"));
    EXPECT_THAT(pending(), IsEmpty());
    const auto attempts = logged("POST", messagesPath(directId));
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(clientIdOf(attempts[0]), clientIdOf(attempts[1]));
}

TEST_F(OutboxTest, RefusesToQueueForADeletedConversationOrWhenSignedOut)
{
    start();
    // Queueing needs a session and fails without one, whereas a flush without one simply
    // completes.
    failure<StateError>(outbox().sendWithClientId(directId, "text", text("无人")));
    wait(outbox().flush());

    signIn();
    // The id becomes a segment of the request path, where ".." would mean the parent, so it is
    // rejected as an argument.
    failure<ArgumentError>(outbox().sendWithClientId("..", "text", text("无处")));
    state().removeConversation(directId);
    EXPECT_EQ(failure<StateError>(outbox().sendWithClientId(directId, "text", text("已删"))).message(), "会话已删除");
    // Each refusal came before a row was written, so nothing is left to be sent later.
    EXPECT_THAT(pending(), IsEmpty());
}

} // namespace
} // namespace dravik::test
