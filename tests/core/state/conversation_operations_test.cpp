#include "core/state/conversation_operations.h"

#include "core/store/local_store.h"
#include "signed_in_state.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

ConversationRecord conversation(QJsonObject json)
{
    return ConversationRecord(std::move(json));
}

class ConversationOperationsTest : public SignedInStateTest {
protected:
    ConversationOperations &operations() { return state().conversationOperations(); }

    // Posts as the other user. Numbering in a fresh conversation starts at 1, so 25 posts end at
    // seq 25.
    void post(const QString &conversationId, int count)
    {
        for (int i = 0; i < count; ++i)
            service.domain().conversations().post(conversationId, bobId, "text", QJsonObject{{"text", "消息"}});
    }

    // Keeps the order of the messages, so that ElementsAre checks their order as well as their
    // presence.
    QList<qint64> seqs(const QList<MessageRecord> &messages)
    {
        QList<qint64> found;
        for (const auto &message : messages)
            found.append(message.seq());
        return found;
    }

    QStringList ids(const QList<ConversationRecord> &conversations)
    {
        QStringList found;
        for (const auto &record : conversations)
            found.append(record.id());
        return found;
    }
};

TEST_F(ConversationOperationsTest, TitlesADirectConversationAfterItsPeerAndSession)
{
    start();
    state().setMembers({MemberRecord(QJsonObject{{"id", "p"}, {"display_name", "王敏"}})});
    // The cases walk down the fallbacks: the peer's name, then the record's own title, then a
    // fixed word. The title joins the peer's name only if the session flag is true and there is a
    // title to add. A group uses its own title.
    const struct {
        QJsonObject record;
        QString title;
    } cases[] = {
        {{{"id", "c"}, {"kind", "direct"}, {"peer_id", "p"}, {"session", true}, {"title", "合同审核"}},
         "王敏 · 合同审核"},
        {{{"id", "c"}, {"kind", "direct"}, {"peer_id", "p"}, {"session", false}, {"title", "合同审核"}}, "王敏"},
        {{{"id", "c"}, {"kind", "direct"}, {"peer_id", "p"}, {"session", true}}, "王敏"},
        {{{"id", "c"}, {"kind", "direct"}, {"peer_id", "unknown"}, {"title", "旧名"}}, "旧名"},
        {{{"id", "c"}, {"kind", "direct"}}, "会话"},
        {{{"id", "c"}, {"kind", "group"}, {"title", "项目组"}}, "项目组"},
    };
    for (const auto &each : cases)
        EXPECT_EQ(operations().conversationTitle(conversation(each.record)), each.title) << each.title.toStdString();

    // A peer handed in names the conversation when the state doesn't know the member.
    const MemberRecord given(QJsonObject{{"id", "q"}, {"display_name", "李雷"}});
    // This record names no peer, and without the member handed in it would get the fixed word, as
    // in the cases above.
    EXPECT_EQ(operations().conversationTitle(conversation({{"id", "c"}, {"kind", "direct"}}), given), "李雷");
}

TEST_F(ConversationOperationsTest, LoadsTheNewestPageAndThenThePagesBeforeIt)
{
    post(directId, 25);
    signIn();
    // The newest page is stored, and the service has more before that page.
    wait(operations().fetchNewest(directId));
    const auto all = wait(store().messages(directId));
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.last().seq(), 25);
    EXPECT_TRUE(
        std::is_sorted(all.cbegin(), all.cend(), [](const auto &a, const auto &b) { return a.seq() < b.seq(); }));
    EXPECT_TRUE(operations().hasEarlier(directId));
    EXPECT_EQ(state().latestMessages().value(directId).seq(), 25);

    // The given seq is exclusive: asking before 6 returns 1 to 5. Reaching seq 1 is also what
    // turns hasEarlier() off, and the fetched page joins the stored ones, which makes 25.
    const auto earlier = wait(operations().moreMessages(directId, 6));
    EXPECT_THAT(seqs(earlier), ElementsAre(1, 2, 3, 4, 5));
    EXPECT_FALSE(operations().hasEarlier(directId));
    EXPECT_EQ(wait(store().messages(directId)).size(), 25);

    // Nothing can come before seq 1, so the answer is empty without a request. The whole log is
    // compared, so a request to any route would show.
    const auto requests = service.server().log().size();
    EXPECT_THAT(wait(operations().moreMessages(directId, 1)), IsEmpty());
    EXPECT_EQ(service.server().log().size(), requests);
}

TEST_F(ConversationOperationsTest, AConversationTheServiceNoLongerShowsLosesItsStoredMessages)
{
    post(directId, 3);
    signIn();
    wait(operations().fetchNewest(directId));
    // Without this check the empty store at the end would prove nothing.
    ASSERT_EQ(wait(store().messages(directId)).size(), 3);

    service.domain().conversations().leave(directId, aliceId);
    // The refusal still reaches the caller as an ApiException, and the stored messages are dropped
    // as well.
    EXPECT_EQ(failure<ApiException>(operations().fetchNewest(directId)).status(), 403);
    EXPECT_THAT(wait(store().messages(directId)), IsEmpty());
}

TEST_F(ConversationOperationsTest, FindsThePeerOnceForCallersThatAskTogether)
{
    signIn();
    // The record carries no peer id, so the peer has to be looked up among the conversation's
    // members.
    const auto unnamed = conversation({{"id", directId}, {"kind", "direct"}});
    // Both lookups start before either is waited for, so the second has to share the request of
    // the first.
    const auto first = operations().conversationPeer(unnamed);
    const auto second = operations().conversationPeer(unnamed);
    EXPECT_EQ(wait(first)->id(), bobId);
    EXPECT_EQ(wait(second)->id(), bobId);
    const auto path = "/v1/conversations/" + directId.toUtf8() + "/members";
    EXPECT_EQ(service.server().logged("GET", path).size(), 1);

    // Known now, the peer takes no further request.
    EXPECT_EQ(wait(operations().conversationPeer(unnamed))->displayName(), "周明");
    EXPECT_EQ(service.server().logged("GET", path).size(), 1);

    // A conversation of the user alone has no peer, and none is remembered.
    const auto aloneId = domain().conversations().addGroup(aliceId, "备忘", {aliceId});
    // The record passed in calls this one-member group direct, which sends it through the peer
    // lookup with nobody but the user to find.
    EXPECT_EQ(wait(operations().conversationPeer(conversation({{"id", aloneId}, {"kind", "direct"}}))), std::nullopt);
    EXPECT_FALSE(operations().peers().contains(aloneId));
}

TEST_F(ConversationOperationsTest, HidingTakesAConversationOutAtOnceAndUnhidingBringsItBack)
{
    signIn();
    wait(state().refresh());
    // The draft keeps its outer spaces, and the last argument marks it as secret. Hiding the
    // conversation clears both the text and the mark.
    operations().setDraft(directId, "  未发出 ", true);
    EXPECT_EQ(operations().draft(directId), "  未发出 ");
    EXPECT_TRUE(operations().draftIsSecret(directId));

    wait(operations().hideConversation(directId));
    EXPECT_TRUE(state().isConversationHidden(directId));
    EXPECT_EQ(operations().draft(directId), "");
    EXPECT_FALSE(operations().draftIsSecret(directId));
    EXPECT_THAT(ids(operations().recentConversations()), IsEmpty());
    EXPECT_THAT(operations().hiddenConversationIds(), ElementsAre(directId));
    // A hidden conversation keeps a title to show, here the peer's name; an id that was never
    // hidden gets a general one.
    EXPECT_EQ(operations().hiddenConversationTitle(directId), "周明");
    EXPECT_EQ(operations().hiddenConversationTitle("other"), "已隐藏的会话");
    // The hidden id is in the local store too, not only in the state.
    EXPECT_THAT(wait(store().hiddenConversations()), ElementsAre(directId));

    wait(operations().unhideConversation(directId));
    EXPECT_FALSE(state().isConversationHidden(directId));
    EXPECT_THAT(ids(operations().recentConversations()), ElementsAre(directId));
}

TEST_F(ConversationOperationsTest, RenamingAGroupTakesTheServicesRecordAndLeavingItDropsIt)
{
    const auto groupId = service.domain().conversations().addGroup(aliceId, "旧名", {aliceId, bobId});
    signIn();
    wait(state().refresh());

    // The spaces around the new name are gone from the resulting title.
    wait(operations().renameConversation(groupId, "  新名 "));
    const auto renamed = std::find_if(state().conversations().cbegin(), state().conversations().cend(),
                                      [&](const auto &record) { return record.id() == groupId; });
    // The iterator is dereferenced next, so the test must stop here if the group wasn't found.
    ASSERT_NE(renamed, state().conversations().cend());
    EXPECT_EQ(renamed->title(), "新名");

    // Read after the rename, so the rise by one belongs to leaving alone.
    const auto access = state().conversationAccessVersion(groupId);
    wait(operations().leaveConversation(groupId));
    EXPECT_EQ(state().conversationAccessVersion(groupId), access + 1);
    EXPECT_THAT(ids(state().conversations()), ElementsAre(directId));
    EXPECT_FALSE(service.domain().conversations().isMember(groupId, aliceId));
}

TEST_F(ConversationOperationsTest, ListsRecentConversationsByActivityThenById)
{
    start();
    // The input is out of order on purpose. "active" is the oldest by creation but has a message
    // from December 2026, so it leads. "a" and "b" share a time and fall back to their ids, and
    // "never" has no time at all and comes last.
    state().setConversations({
        conversation({{"id", "b"}, {"created_at", "2026-01-02T00:00:00Z"}}),
        conversation({{"id", "old"}, {"created_at", "2020-01-01T00:00:00Z"}}),
        conversation({{"id", "a"}, {"created_at", "2026-01-02T00:00:00Z"}}),
        conversation({{"id", "never"}}),
        conversation({{"id", "active"}, {"created_at", "2019-01-01T00:00:00Z"}}),
    });
    state().rememberMessage(MessageRecord(
        QJsonObject{{"id", "m"}, {"conversation_id", "active"}, {"seq", 1}, {"created_at", "2026-12-01T00:00:00Z"}}));
    EXPECT_THAT(ids(operations().recentConversations()), ElementsAre("active", "a", "b", "old", "never"));
}

TEST_F(ConversationOperationsTest, StartsASessionAndForwardsWithOnlyWhatTheyNeed)
{
    signIn();
    const auto created = wait(operations().startSession(bobId, "   "));
    EXPECT_EQ(state().conversations().first().id(), created.id());
    EXPECT_EQ(operations().peers().value(created.id()), bobId);
    const auto opened = service.server().logged("POST", "/v1/conversations");
    ASSERT_EQ(opened.size(), 1);
    // A title of nothing but spaces counts as none, so the request leaves the key out.
    EXPECT_FALSE(opened[0].json()->contains("title"));

    const auto sent = service.domain().conversations().post(directId, bobId, "text", QJsonObject{{"text", "转我"}});
    wait(operations().forwardMessage(created.id(), sent.value("id").toString()));
    const auto forwarded = service.server().logged("POST", "/v1/conversations/" + created.id().toUtf8() + "/forward");
    ASSERT_EQ(forwarded.size(), 1);
    // The forward names the message by id and carries none of its text. QJsonObject returns its
    // keys sorted, which makes the expected order dependable.
    EXPECT_THAT(forwarded[0].json()->keys(), ElementsAre("client_message_id", "message_id"));
}

TEST_F(ConversationOperationsTest, OnlyTheRegisteredChatClearsItsRegistration)
{
    start();
    QObject chat;
    QObject other;
    operations().setActiveConversation("c", &chat);
    // Another object's call changes nothing, even while "c" is active, so a chat that closes late
    // can't clear the registration of its successor.
    operations().clearActiveConversation(&other);
    EXPECT_EQ(operations().activeConversationId(), "c");
    operations().clearActiveConversation(&chat);
    EXPECT_EQ(operations().activeConversationId(), "");
}

} // namespace
} // namespace dravik::test
