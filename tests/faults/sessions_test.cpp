// Random sequences of sign-in, organization switch, sign-out, refreshes and messages arriving, with answers held back
// and let go late. Whenever the state tells its screens of a change, and once each step has settled, it shows only
// what its signed-in member may see.
#include "../core/state/session_fixture.h"
#include "core/state/call_tracker.h"
#include "core/state/message_notifications.h"
#include "fault_seed.h"

#include <QRandomGenerator>

#include <cstdio>
#include <vector>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr int kSteps = 200;
constexpr int kLongestHoldS = 3;
const char *const kHeldRoutes[] = {
    "/v1/conversations", "/v1/members", "/v1/events", "/v1/me", "/v1/auth/login", "/v1/organizations/{id0}/switch"};

class SessionsTest : public SessionFixture {
protected:
    SessionsTest()
    {
        auto &directory = domain().directory();
        carolId = directory.addMember({.organizationId = organizationId, .username = "carol", .password = kPassword});
        danId = directory.addMember({.organizationId = otherOrganizationId, .username = "dan"});
        auto &conversations = domain().conversations();
        visible[aliceId] = {directId, conversations.addGroup(aliceId, "林晓的项目", {aliceId, bobId})};
        visible[carolId] = {conversations.addDirect(carolId, bobId)};
        visible[aliceElsewhereId] = {conversations.addDirect(aliceElsewhereId, danId)};
        members[organizationId] = {aliceId, bobId, carolId};
        members[otherOrganizationId] = {aliceElsewhereId, danId};
    }

    // What the state shows now, against what its member may see.
    void expectOnlyItsOwn(const AppState &state, const char *when)
    {
        const QString user = state.userId();
        const QSet<QString> own = visible.value(user);
        const QSet<QString> colleagues =
            state.organization() ? members.value(state.organization()->id()) : QSet<QString>();
        for (const auto &conversation : state.conversations())
            EXPECT_TRUE(own.contains(conversation.id()))
                << when << ": " << user.toStdString() << " is shown " << conversation.id().toStdString();
        for (const auto &member : state.members())
            EXPECT_TRUE(colleagues.contains(member.id()))
                << when << ": " << user.toStdString() << " is shown member " << member.id().toStdString();
        for (const auto &conversation : state.latestMessages().keys())
            EXPECT_TRUE(own.contains(conversation))
                << when << ": " << user.toStdString() << " is shown a message of " << conversation.toStdString();
        for (const auto &conversation : state.unreadCounts().keys())
            EXPECT_TRUE(own.contains(conversation))
                << when << ": " << user.toStdString() << " is shown unread in " << conversation.toStdString();
        // The notification binding in force speaks for the member shown, in the organization shown.
        if (const auto *notifications = state.callTracker().notifications();
            notifications && notifications->current()) {
            EXPECT_EQ(notifications->userId(), user) << when;
            EXPECT_EQ(notifications->organizationId(), state.organization() ? state.organization()->id() : QString())
                << when;
        }
        if (state.store() && !user.isEmpty())
            EXPECT_EQ(state.store()->path(), databaseOf(user)) << when;
    }

    // Holds one route's answers back, at times.
    void maybeHold(QRandomGenerator &random)
    {
        if (random.bounded(2) == 0)
            return;
        const char *route = kHeldRoutes[random.bounded(int(std::size(kHeldRoutes)))];
        const auto hold = std::chrono::seconds(random.bounded(1, kLongestHoldS + 1));
        const QByteArray method =
            QByteArray(route).contains("login") || QByteArray(route).contains("switch") ? "POST" : "GET";
        server().faultRoute(method, route, Fault::delayBy(hold));
    }

    // Lets every held answer come, and every step end, whatever it ended with.
    void settleAll(AppState &state)
    {
        server().clearFaults();
        // Held answers go once their hold is over; moving further would run the client's own time limits out.
        clock.advance(std::chrono::seconds(kLongestHoldS));
        for (auto &task : running) {
            waitUntil([&] { return task.done(); });
            try {
                task.result();
            } catch (const std::exception &) {
                // Cancelled or refused steps are part of the sequence.
            }
        }
        running.clear();
        waitUntil([&] { return !state.refreshRunning() && !state.outbox().flushRunning(); });
        settle();
    }

    void step(AppState &state, QRandomGenerator &random)
    {
        maybeHold(random);
        const QString user = state.userId();
        switch (random.bounded(6)) {
        case 0:
            running.push_back(state.login(service.address(), "weilan", "alice", kPassword));
            break;
        case 1:
            running.push_back(state.login(service.address(), "weilan", "carol", kPassword));
            break;
        case 2:
            if (user == aliceId || user == aliceElsewhereId)
                running.push_back(state.switchOrganization(user == aliceId ? otherOrganizationId : organizationId));
            break;
        case 3:
            running.push_back(state.logout());
            break;
        case 4:
            running.push_back(state.refresh());
            break;
        default: {
            // Someone writes into one of the conversations, the signed-in member's or another's.
            const QList<QString> owners = visible.keys();
            const QString &owner = owners.at(random.bounded(int(owners.size())));
            const QList<QString> ids = visible.value(owner).values();
            const QString &conversation = ids.at(random.bounded(int(ids.size())));
            const QString sender = owner == aliceElsewhereId ? danId : bobId;
            domain().conversations().post(conversation, sender, "text", {{"text", "来自 " + owner}});
            break;
        }
        }
        // Half the time the next step comes before this one's answers.
        if (random.bounded(2) == 0)
            settleAll(state);
    }

    QString carolId;
    QString danId;
    QHash<QString, QSet<QString>> visible;
    QHash<QString, QSet<QString>> members;
    std::vector<Task<>> running;
};

TEST_F(SessionsTest, ARandomSequenceShowsEachMemberOnlyItsOwn)
{
    QRandomGenerator random(faultSeed());
    auto state = newState();
    QHash<QString, int> shown;
    QObject::connect(state.get(), &AppState::changed, [&] { expectOnlyItsOwn(*state, "on a change"); });
    for (int index = 0; index < kSteps && !HasFailure(); ++index) {
        SCOPED_TRACE(testing::Message() << "step " << index);
        step(*state, random);
        expectOnlyItsOwn(*state, "after the step");
        if (!state->conversations().isEmpty())
            shown[state->userId()] += 1;
    }
    settleAll(*state);
    expectOnlyItsOwn(*state, "at the end");
    std::printf("steps with lists shown: alice %d, alice elsewhere %d, carol %d\n", shown.value(aliceId),
                shown.value(aliceElsewhereId), shown.value(carolId));
}

} // namespace
} // namespace dravik::test
