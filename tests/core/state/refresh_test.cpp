// Reloading the lists from the service and merging them with the account's store, and applying stored events.
#include "session_fixture.h"

namespace dravik::test {
namespace {

using standin::Fault;

// Signs in with fixed data that the tests count from: a group with ten messages of which three are
// read, so 7 unread, and a direct conversation with 1 unread. The event stream is refused
// throughout, so the lists change only by a refresh, a direct call or events passed to
// onPersistedEvents().
class RefreshTest : public SessionFixture {
protected:
    RefreshTest()
    {
        groupId = domain().conversations().addGroup(aliceId, "项目组", {aliceId, bobId});
        for (int i = 1; i <= 10; ++i)
            domain().conversations().post(groupId, bobId, "text", {{"text", QString::number(i)}});
        domain().conversations().markRead(groupId, aliceId, 3);
        domain().conversations().post(directId, bobId, "text", {{"text", "早上好"}});
        // Has to come before the sign-in, which could otherwise open the event stream and start
        // refreshes that the tests do not expect.
        refuseEvents();
        signIn(*state);
    }

    // Events reach the state only when a test hands them over.
    void refuseEvents() { server().faultRoute("GET", "/v1/events", Fault::refuse()); }

    // Clearing the server's faults also drops the refusal of the event stream, so it is put back.
    // Tests that want events call server().clearFaults() instead.
    void clearFaults()
    {
        server().clearFaults();
        refuseEvents();
    }

    std::optional<ConversationRecord> listed(const QString &id) const
    {
        for (const auto &conversation : state->conversations()) {
            if (conversation.id() == id)
                return conversation;
        }
        return std::nullopt;
    }

    // Builds an event as the store would hand it over. Every event has the id 1, and the
    // conversation id is added only when one is given.
    static EventRecord event(const QString &type, QJsonObject data, const QString &conversationId = {})
    {
        QJsonObject event{{"id", 1}, {"type", type}, {"data", data}};
        if (!conversationId.isEmpty())
            event.insert("conversation_id", conversationId);
        return EventRecord(event);
    }

    // Sequences start at 1 and the list at 0, so sequence 10 is found at index 9; seq must be at
    // least 1.
    QJsonObject messageOf(const QString &conversationId, qint64 seq)
    {
        return domain().conversations().messages(conversationId).at(seq - 1);
    }

    // Created by its initializer before the constructor's body runs, which already signs it in.
    StatePointer state = newState();
    QString groupId;
};

TEST_F(RefreshTest, UnreadCountsTakeTheHighestReadSequenceKnown)
{
    EXPECT_EQ(state->unreadCounts().value(groupId), 7);
    // Only the local store learns of 7, while the service still says 3. The refresh must keep the
    // higher one: 10 - 7 = 3 unread.
    wait(state->store()->markRead(groupId, 7));
    wait(state->refresh());
    EXPECT_EQ(state->unreadCounts().value(groupId), 3);
    EXPECT_EQ(listed(groupId)->readSeq(), 7);
    EXPECT_EQ(state->totalUnread(), 3 + 1);
}

TEST_F(RefreshTest, ConversationThatIsNoLongerListedIsCleared)
{
    // The message goes into the store first, and the refresh then brings it into latestMessages(),
    // so there is something to clear.
    wait(state->store()->saveMessages({MessageRecord(messageOf(groupId, 10))}));
    wait(state->refresh());
    ASSERT_TRUE(state->latestMessages().contains(groupId));
    const auto version = state->conversationAccessVersion(groupId);

    domain().conversations().leave(groupId, aliceId);
    wait(state->refresh());
    EXPECT_FALSE(listed(groupId));
    // The access version goes up by one when the conversation disappears, so a holder of the old
    // number can tell that its access ended.
    EXPECT_EQ(state->conversationAccessVersion(groupId), version + 1);
    EXPECT_FALSE(state->latestMessages().contains(groupId));
    EXPECT_FALSE(state->unreadCounts().contains(groupId));
    // The stored messages go as well, not only the lists in memory.
    EXPECT_FALSE(wait(state->store()->latestMessage(groupId)));
}

TEST_F(RefreshTest, RefreshAskedForWhileOneRunsIsFollowedByOneMore)
{
    // The running refresh has published its lists and waits for its tasks.
    const auto earlierId = domain().conversations().addGroup(bobId, "早些的群", {aliceId, bobId});
    server().faultRoute("GET", "/v1/tasks", Fault::delayBy(1s));
    server().clearLog();
    const auto first = state->refresh();
    waitForRequests("GET", "/tasks");
    // The earlier group being listed proves that the running refresh has its conversations
    // already. A group added after this point can only come from a later refresh.
    waitUntil([&] { return listed(earlierId).has_value(); });

    const auto laterId = domain().conversations().addGroup(bobId, "新群", {aliceId, bobId});
    const auto second = state->refresh();
    // The second call returns at once instead of waiting for the refresh it asks for.
    EXPECT_TRUE(second.done());
    // Keeps the following refresh from being delayed too; the request already held still waits for
    // the clock.
    clearFaults();
    clock.advance(1s);
    wait(first);
    waitUntil([&] { return listed(laterId).has_value() && !state->refreshRunning(); });
}

TEST_F(RefreshTest, ARefreshAskedForWhileSigningOutIsNotFollowedByOneWithoutAStore)
{
    // The sign-out lets go of a refresh that runs; while it takes the session down, another refresh begins and one
    // more is asked for behind it.
    server().faultRoute("GET", "/v1/conversations", Fault::delayBy(1s));
    // With the log emptied, the wait below counts the request of this refresh and not one from the
    // sign-in.
    server().clearLog();
    const auto before = state->refresh();
    waitForRequests("GET", "/conversations");
    const auto signingOut = state->logout();
    waitUntil([&] { return !state->refreshRunning(); });
    // The sign-out has dropped the first refresh but not yet the store. Only in this gap can
    // another refresh begin.
    ASSERT_NE(state->store(), nullptr);
    const auto during = state->refresh();
    const auto behind = state->refresh();
    wait(signingOut);
    // The case under test: the session and its store are gone while one refresh still runs and
    // another is due after it.
    ASSERT_EQ(state->store(), nullptr);

    // The refresh that runs ends, with its late answer or with its connection's end, and the one behind it finds no
    // session to refresh.
    clock.advance(1s);
    // Either refresh may fail here, and a plain wait() would throw, as it does for a failed
    // refresh elsewhere; only their ending matters.
    wait(settled(before));
    wait(settled(during));
    // A list that the refresh begun during the sign-out asked for after the clock moved is late too.
    waitUntil([&] {
        // The clock moves on every check, because a request that arrives after one advance needs
        // another to be answered.
        clock.advance(1s);
        return !state->refreshRunning();
    });
    EXPECT_FALSE(state->signedIn());
}

TEST_F(RefreshTest, OnlyConversationsListedWhenTheRefreshBeganCanVanish)
{
    // Opened while a refresh runs, a conversation is missing from the answer that the refresh gets.
    const auto openedId = domain().conversations().addGroup(bobId, "新群", {bobId});
    // The group has bobId as its only member, so the service leaves it out of the list for
    // aliceId.
    const auto message = domain().conversations().post(openedId, bobId, "text", {{"text", "第一条"}});
    server().faultRoute("GET", "/v1/conversations", Fault::delayBy(1s));
    server().clearLog();
    const auto running = state->refresh();
    auto conversations = state->conversations();
    conversations.append(ConversationRecord(domain().conversations().record(openedId, bobId)));
    // Added after the refresh has begun, so the conversation was not among those listed at its
    // start.
    state->setConversations(conversations);
    wait(state->store()->saveMessages({MessageRecord(message)}));
    waitForRequests("GET", "/conversations");
    clock.advance(1s);
    wait(running);
    // A version of 0 means that the conversation was not treated as vanished; its stored message
    // must survive for the same reason.
    EXPECT_EQ(state->conversationAccessVersion(openedId), 0);
    EXPECT_TRUE(wait(state->store()->latestMessage(openedId)));
}

TEST_F(RefreshTest, FailingSecondaryListKeepsItsOldValuesAfterThePrimaryListsApplied)
{
    domain().activity().ring(directId, bobId, aliceId);
    wait(state->refresh());
    ASSERT_EQ(state->calls().size(), 1);

    // Both a new call and an 11th message are waiting, so the test can tell which of the two lists
    // was applied.
    domain().activity().ring(groupId, bobId, aliceId);
    domain().conversations().post(groupId, bobId, "text", {{"text", "11"}});
    server().faultRoute("GET", "/v1/calls", Fault::refuse());
    // The failure is passed on to the caller although part of the refresh took effect.
    EXPECT_THROW(wait(state->refresh()), Error);
    // 11 messages less 3 read make 8: the conversations were applied before the calls failed.
    EXPECT_EQ(state->unreadCounts().value(groupId), 8);
    EXPECT_EQ(state->calls().size(), 1);
    // A failed refresh must not leave the state marked as running, or later requests would wait
    // behind it.
    EXPECT_FALSE(state->refreshRunning());
}

TEST_F(RefreshTest, EventsDuringARefreshWinOverItsOlderAnswer)
{
    server().faultRoute("GET", "/v1/members", Fault::delayBy(1s));
    server().faultRoute("GET", "/v1/conversations", Fault::delayBy(1s));
    server().clearLog();
    const auto running = state->refresh();
    // Only this copy is renamed. The service still answers with the old name and with the group,
    // so its answer would undo both events if it were applied as it stands.
    auto renamed = domain().directory().member(bobId);
    renamed.insert("display_name", "周明（新）");
    state->onPersistedEvents({event("member.updated", renamed),
                              event("conversation.updated", {{"id", groupId}, {"removed", true}}, groupId)});
    // Both requests must be held by their delays before the clock moves, so that both answers
    // arrive after the events.
    waitForRequests("GET", "/members");
    waitForRequests("GET", "/conversations");
    clock.advance(1s);
    wait(running);
    ASSERT_TRUE(state->member(bobId));
    EXPECT_EQ(state->member(bobId)->displayName(), "周明（新）");
    EXPECT_FALSE(listed(groupId));
}

TEST_F(RefreshTest, EventsApplyToTheLists)
{
    domain().activity().ring(groupId, bobId, aliceId);
    domain().activity().addTask(organizationId, {{"conversation_id", groupId}, {"title", "整理周报"}});
    // A task outside any conversation, which must remain when the group and its own task go.
    domain().activity().addTask(organizationId, {{"title", "不属于会话"}});
    wait(state->refresh());
    ASSERT_EQ(state->calls().size(), 1);
    ASSERT_EQ(state->tasks().size(), 2);
    const auto generation = state->groupAvatarRevision();
    const auto members = state->memberRevision();
    // The new role is "member", so this takes the admin right from aliceId.
    auto promoted = domain().directory().member(aliceId);
    promoted.insert("role", "member");
    const auto access = state->accessRevision();

    // The events start a refresh whose answer would bring bobId and the group back. With the
    // request stalled, the checks below see the effect of the events alone.
    server().faultRoute("GET", "/v1/conversations", Fault::stall());
    state->onPersistedEvents({
        event("message.created", messageOf(directId, 1)),
        event("member.updated", promoted),
        event("member.deleted", {{"id", bobId}}),
        event("conversation.deleted", {{"id", groupId}}, groupId),
        event("message.created", messageOf(groupId, 10)),
    });
    EXPECT_TRUE(state->latestMessages().contains(directId));
    // The last event of the batch is a message for the group that was just deleted; it must not
    // bring the group back.
    EXPECT_FALSE(state->latestMessages().contains(groupId));
    EXPECT_TRUE(state->isConversationDeleted(groupId));
    EXPECT_FALSE(listed(groupId));
    EXPECT_FALSE(state->member(bobId));
    EXPECT_TRUE(state->isMemberDeleted(bobId));
    // One step for the changed role of the signed-in user, although the batch also removes a
    // member and a conversation.
    EXPECT_EQ(state->accessRevision(), access + 1);
    EXPECT_FALSE(state->isOrganizationAdmin());
    EXPECT_GT(state->groupAvatarRevision(), generation);
    // Two steps: one for the updated member and one for the deleted one.
    EXPECT_EQ(state->memberRevision(), members + 2);
    // The only call belonged to the group and went with it, as did the group's task.
    EXPECT_TRUE(state->calls().isEmpty());
    ASSERT_EQ(state->tasks().size(), 1);
    EXPECT_EQ(state->tasks().first().title(), "不属于会话");
    EXPECT_TRUE(state->refreshRunning());
}

TEST_F(RefreshTest, ACatchUpOfManyPagesRefreshesTheListsOnceAfterItsLastPage)
{
    // Two full pages of events, so that the catch-up ends on a page that holds nothing.
    int posted = 0;
    // Posts until the last event id for aliceId reaches two full pages. The number of posts
    // depends on the events of the set-up, so it is counted for the unread sums below.
    for (; domain().events().head(aliceId) < 2 * EventSync::kPageSize; ++posted)
        domain().conversations().post(groupId, bobId, "text", {{"text", "进度"}});
    // Opens the event stream as well, which the fixture's clearFaults() would keep refused.
    server().clearFaults();
    server().clearLog();
    wait(state->sync()->catchUp());
    waitUntil([&] { return !state->refreshRunning(); });
    EXPECT_EQ(wait(state->store()->cursor()), 2 * EventSync::kPageSize);
    // Each refresh asks for the conversations once, so one request means one refresh and not one
    // per page.
    EXPECT_EQ(requests("GET", "/conversations"), 1);
    EXPECT_EQ(state->unreadCounts().value(groupId), 7 + posted);

    // A catch-up of one page refreshes after it as before.
    domain().conversations().post(groupId, bobId, "text", {{"text", "完成"}});
    server().clearLog();
    wait(state->sync()->catchUp());
    waitUntil([&] { return !state->refreshRunning(); });
    EXPECT_EQ(requests("GET", "/conversations"), 1);
    // One more message since the first catch-up: 7 + 1 + posted.
    EXPECT_EQ(state->unreadCounts().value(groupId), 8 + posted);
}

TEST_F(RefreshTest, LatestMessageOnlyMovesForward)
{
    state->rememberMessage(MessageRecord(messageOf(groupId, 10)));
    // Sequence 9 comes after 10 and is ignored.
    state->rememberMessage(MessageRecord(messageOf(groupId, 9)));
    EXPECT_EQ(state->latestMessages().value(groupId).seq(), 10);
    auto edited = messageOf(groupId, 10);
    edited.insert("expired", true);
    // An equal sequence does replace the kept message, so a change to the newest message still
    // shows.
    state->rememberMessage(MessageRecord(edited));
    EXPECT_TRUE(state->latestMessages().value(groupId).expired());
}

TEST_F(RefreshTest, UnreadCountsAreClampedButTheirSumIsNot)
{
    // 12000 is cut to 9999 for the conversation. The sum adds the cut values, 9999 + 9999 = 19998,
    // and is not cut again.
    state->setUnreadCount(groupId, 12000);
    state->setUnreadCount(directId, 9999);
    EXPECT_EQ(state->unreadCounts().value(groupId), 9999);
    EXPECT_EQ(state->totalUnread(), 19998);
}

TEST_F(RefreshTest, OnlyTheLatestDepartmentsLoadApplies)
{
    domain().directory().addDepartment(organizationId, "研发");
    server().faultRoute("GET", "/v1/departments", Fault::delayBy(2s));
    const auto first = state->loadDepartments();
    // The log was not cleared, so it still holds one earlier request and this load makes the
    // second.
    waitUntil([&] { return requests("GET", "/departments") == 2; });
    // The first load keeps its two seconds; the second gets one, so the answers arrive in reverse
    // order.
    clearFaults();
    server().faultRoute("GET", "/v1/departments", Fault::delayBy(1s));
    domain().directory().addDepartment(organizationId, "设计");
    const auto second = state->loadDepartments();
    waitForRequests("GET", "/departments", 3);
    clock.advance(1s);
    wait(second);
    EXPECT_EQ(state->departments().size(), 2);
    // Makes a late answer recognizable: the first load would show 1 department if answered as of
    // its request, or 3 if answered as of now. A count of 2 proves that it was dropped.
    domain().directory().addDepartment(organizationId, "市场");
    clock.advance(1s);
    wait(first);
    EXPECT_EQ(state->departments().size(), 2);
}

TEST_F(RefreshTest, AvatarNotFoundRefreshesAtMostOncePerMemberInFiveSeconds)
{
    server().clearLog();
    state->avatarNotFound(bobId);
    waitUntil([&] { return !state->refreshRunning(); });
    state->avatarNotFound(bobId);
    clock.advance(4s);
    // Four seconds after the first report, so neither this nor the repeat above starts a refresh.
    state->avatarNotFound(bobId);
    waitUntil([&] { return !state->refreshRunning(); });
    EXPECT_EQ(requests("GET", "/conversations"), 1);
    // Five seconds have now passed since the report that refreshed, but only one since the last
    // ignored one: ignored reports do not extend the pause.
    clock.advance(1s);
    state->avatarNotFound(bobId);
    waitUntil([&] { return requests("GET", "/conversations") == 2; });
}

} // namespace
} // namespace dravik::test
