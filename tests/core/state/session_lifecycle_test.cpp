// Signing in, restoring at start-up, switching organization and signing out, against the stand-in service.
#include "base/files.h"
#include "core/state/account_caches.h"
#include "session_fixture.h"

#include <QDir>
#include <QJsonDocument>

namespace dravik::test {
namespace {

using standin::Fault;

// Takes an application state through whole sessions and compares three things: what its getters
// say, what is left in secure storage and on disk, and what the service was asked. A restart is
// played by resetting the state pointer, which stops event sync first, and building a new state on
// the same platform, so stored session and databases carry over. Stalled, delayed or refused
// routes open up the moment between two steps; tests lift them with clearFaults() before they need
// good answers again. A delayed answer comes only once the test advances the clock, so the request
// must have arrived before that.
class SessionLifecycleTest : public SessionFixture {
protected:
    QString storedSession() { return platform.storage->values.value("session"); }
};

TEST_F(SessionLifecycleTest, SignInRestartRestoreAndSignOut)
{
    // Posted before the sign-in, so the unread count of 1 comes from the lists loaded then.
    domain().conversations().post(directId, bobId, "text", {{"text", "早上好"}});
    auto state = newState();
    // With nothing stored, start-up still counts as initialized, just without a session.
    wait(state->initialize());
    EXPECT_TRUE(state->initialized());
    EXPECT_FALSE(state->api());

    signIn(*state);
    ASSERT_TRUE(state->signedIn());
    EXPECT_EQ(state->userId(), aliceId);
    EXPECT_EQ(state->organization()->id(), organizationId);
    ASSERT_EQ(state->conversations().size(), 1);
    EXPECT_EQ(state->unreadCounts().value(directId), 1);
    // Copied, since the state it comes from is gone by the time the restored session and the
    // revoked token are compared with it.
    const auto token = *state->api()->token();
    EXPECT_EQ(storedSession(), QString(R"({"server":"%1","token":"%2"})").arg(service.address(), token));
    EXPECT_TRUE(QFile::exists(databaseOf(aliceId)));

    // A restart shows the snapshot's lists before the service has answered the lists again.
    state.reset();
    // With this answer held back, the conversation shown after the restart can only come from the
    // snapshot.
    server().faultRoute("GET", "/v1/conversations", Fault::stall());
    auto restarted = newState();
    wait(restarted->initialize());
    ASSERT_TRUE(restarted->signedIn());
    EXPECT_EQ(*restarted->api()->token(), token);
    EXPECT_TRUE(restarted->listsLoaded());
    ASSERT_EQ(restarted->conversations().size(), 1);
    EXPECT_EQ(restarted->conversations().first().id(), directId);
    server().clearFaults();

    // Made by hand so that the sign-out has downloaded attachments to remove.
    makeFolder(platform.platform().folders.temporary + "/attachments/a");
    server().clearLog();
    wait(restarted->logout());
    EXPECT_FALSE(restarted->api());
    EXPECT_FALSE(restarted->user());
    EXPECT_TRUE(restarted->conversations().isEmpty());
    EXPECT_FALSE(platform.storage->values.contains("session"));
    EXPECT_EQ(requests("POST", "/auth/logout"), 1);
    // The database goes because this account isn't enrolled for device history; an enrolled one
    // keeps it, as a later test shows.
    EXPECT_FALSE(QFile::exists(databaseOf(aliceId)));
    EXPECT_FALSE(QDir(platform.platform().folders.temporary + "/attachments").exists());
    EXPECT_FALSE(domain().directory().tokensOf(aliceId).contains(token));
}

TEST_F(SessionLifecycleTest, EventsOfTheSessionReachTheListsAndAreAcknowledged)
{
    auto state = newState();
    signIn(*state);
    // Once connected, the next message has to arrive as an event; posted earlier, it could come
    // with the lists of the sign-in.
    waitUntil([&] { return state->syncConnected(); });

    const auto message = domain().conversations().post(directId, bobId, "text", {{"text", "新消息"}});
    waitUntil([&] { return state->unreadCounts().value(directId) == 1 && !state->refreshRunning(); });
    EXPECT_EQ(state->latestMessages().value(directId).id(), message.value("id").toString());
    waitUntil([&] { return domain().events().acknowledged(aliceId) == domain().events().head(aliceId); });
    EXPECT_TRUE(wait(state->store()->message(message.value("id").toString())));
}

TEST_F(SessionLifecycleTest, RestoredSnapshotCountsFromTheNewestStoredMessage)
{
    auto &conversations = domain().conversations();
    conversations.post(directId, bobId, "text", {{"text", "一"}});
    // Only the refresh writes the snapshot, so it still says seq 1.
    server().faultRoute("GET", "/v1/events", Fault::refuse());
    auto state = newState();
    signIn(*state);
    ASSERT_EQ(state->conversations().first().seq(), 1);
    for (int i = 2; i <= 5; ++i)
        conversations.post(directId, bobId, "text", {{"text", QString::number(i)}});
    // Index 4 is the fifth message, seq 5. It alone is put in the store, so seq 2 to 4 are missing
    // there and the snapshot is behind.
    wait(state->store()->saveMessages({MessageRecord(conversations.messages(directId).at(4))}));
    wait(state->store()->markRead(directId, 2));
    state.reset();

    server().faultRoute("GET", "/v1/conversations", Fault::stall());
    auto restarted = newState();
    wait(restarted->initialize());
    ASSERT_EQ(restarted->conversations().size(), 1);
    EXPECT_EQ(restarted->conversations().first().seq(), 5);
    EXPECT_EQ(restarted->conversations().first().readSeq(), 2);
    // Seq 5 less read position 2 gives 3. Counting stored messages would give fewer, and the
    // snapshot's seq 1 would give none.
    EXPECT_EQ(restarted->unreadCounts().value(directId), 3);
    EXPECT_EQ(restarted->latestMessages().value(directId).seq(), 5);
}

TEST_F(SessionLifecycleTest, RefusesAddressesThatAreNotAnHttpsService)
{
    const QString invalid = "请输入有效的服务地址，例如 https://im.example.com";
    // Plain http has a message of its own. The rest share one: no scheme, a foreign scheme, a user
    // name, a query, a fragment and no host.
    const std::pair<QString, QString> cases[] = {
        {"http://127.0.0.1:1", "正式版本需要 HTTPS 服务地址"},
        {"im.example.com", invalid},
        {"ftp://im.example.com", invalid},
        {"https://user@im.example.com", invalid},
        {"https://im.example.com?a=1", invalid},
        {"https://im.example.com#top", invalid},
        {"https://", invalid},
    };
    auto state = newState();
    for (const auto &[address, message] : cases) {
        const auto generation = state->sessionGeneration();
        const auto error = failure<ArgumentError>(state->login(address, "weilan", "alice", kPassword));
        EXPECT_EQ(error.message(), message) << address.toStdString();
        // Even a refused address counts as a new attempt and moves the generation on by one.
        EXPECT_EQ(state->sessionGeneration(), generation + 1);
    }
    // The address is checked before a device id is made and before anything is sent.
    EXPECT_FALSE(platform.storage->values.contains("device_id"));
    EXPECT_TRUE(server().log().isEmpty());
}

TEST_F(SessionLifecycleTest, LaterSignInWinsAndTheDeviceKeepsItsId)
{
    auto state = newState();
    const auto first = state->login(service.address(), "weilan", "alice", kPassword);
    // Started without waiting for the first, which is thereby cancelled and fails with a
    // StateError.
    const auto second = state->login(service.address(), "weilan", "bob", kPassword);
    EXPECT_EQ(failure<StateError>(first).message(), "登录操作已取消");
    wait(second);
    EXPECT_EQ(state->userId(), bobId);
    EXPECT_TRUE(storedSession().contains(*state->api()->token()));
    const auto deviceId = platform.storage->values.value("device_id");
    // The length of a UUID written with hyphens and without braces.
    EXPECT_EQ(deviceId.size(), 36);

    wait(state->logout());
    signIn(*state);
    // Signing out removes the session but not this id, and the next login sends the same one.
    EXPECT_EQ(platform.storage->values.value("device_id"), deviceId);
    const auto logins = server().logged("POST", "/v1/auth/login");
    EXPECT_EQ(logins.last().json()->value("device_id").toString(), deviceId);
}

TEST_F(SessionLifecycleTest, SignOutWhileSignInWaitsForItsAnswerCancelsIt)
{
    auto state = newState();
    server().faultRoute("POST", "/v1/auth/login", Fault::delayBy(1s));
    const auto login = state->login(service.address(), "weilan", "alice", kPassword);
    // The sign-out has to fall between the request and its answer, so the test waits until the
    // service has the request.
    waitUntil([&] { return requests("POST", "/auth/login") == 1; });
    wait(state->logout());
    // Only now does the answer arrive, with a login that succeeded on the service. It must neither
    // be stored nor open a session.
    clock.advance(1s);
    EXPECT_EQ(failure<StateError>(login).message(), "登录操作已取消");
    EXPECT_FALSE(platform.storage->values.contains("session"));
    EXPECT_FALSE(state->api());
}

TEST_F(SessionLifecycleTest, RestoreThatCannotBeUsedEndsSignedOutAndKeepsWhatIsStored)
{
    auto state = newState();
    signIn(*state);
    // Kept so that each case can start again from a session that works.
    const auto session = storedSession();
    state.reset();

    struct Case {
        const char *what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"unreadable secure storage", [&] { platform.storage->brokenKeys = {"session"}; }},
        {"stored text that is not a session", [&] { platform.storage->values["session"] = R"({"server":1})"; }},
        {"an unreachable service", [&] { server().faultRoute("GET", "/v1/me", Fault::refuse()); }},
        // Activation fails halfway: no snapshot to show and the lists can't be loaded.
        {"lists that fail to load",
         [&] {
             // Without a database there is no snapshot to fall back on, so the refused lists make
             // the restore fail after it has begun.
             wait(LocalStore::deleteDatabase(databaseOf(aliceId)));
             server().faultRoute("GET", "/v1/conversations", Fault::refuse());
         }},
    };
    for (const auto &item : cases) {
        // The good session goes in first, because a case may overwrite it. What the case left is
        // read afterwards, and the restore must leave exactly that.
        platform.storage->values["session"] = session;
        item.arrange();
        const auto arranged = platform.storage->values["session"];
        auto restarted = newState();
        wait(restarted->initialize());
        EXPECT_TRUE(restarted->initialized()) << item.what;
        EXPECT_FALSE(restarted->api()) << item.what;
        EXPECT_FALSE(restarted->user()) << item.what;
        EXPECT_FALSE(restarted->store()) << item.what;
        platform.storage->brokenKeys.clear();
        EXPECT_EQ(storedSession(), arranged) << item.what;
        server().clearFaults();
    }
    // The last case deleted this file, so the one found here was made by the failed restore, which
    // doesn't clean it up.
    EXPECT_TRUE(QFile::exists(databaseOf(aliceId)));
    // The log runs from the first sign-in: no failed restore signed the session out on the
    // service.
    EXPECT_TRUE(server().logged("POST", "/v1/auth/logout").isEmpty());
}

TEST_F(SessionLifecycleTest, SignOutRunsToItsEndAndReportsThatTheSessionStayedStored)
{
    auto state = newState();
    signIn(*state);
    // Broken only after the sign-in has stored the session, so it is the removal that fails.
    platform.storage->brokenKeys = {"session"};
    const auto error = failure<FileError>(state->logout());
    EXPECT_FALSE(error.message().isEmpty());
    // The error is reported only after the rest is done: the session is closed and its database
    // deleted all the same.
    EXPECT_FALSE(state->api());
    EXPECT_FALSE(state->store());
    EXPECT_FALSE(QFile::exists(databaseOf(aliceId)));
}

TEST_F(SessionLifecycleTest, SignInSparesTheDatabaseOfTheAccountSigningIn)
{
    auto state = newState();
    signIn(*state);
    const auto database = databaseOf(aliceId);
    const QByteArray queued = R"({"client_message_id":"6f1c2e0a-3d4b-4c5d-8e9f-0a1b2c3d4e5f","kind":"text",)"
                              R"("body":{"text":"离线时写的"}})";
    // Written straight to the store, as a message waiting to be sent. Its survival shows later
    // that the database is the old one and not a fresh file.
    wait(state->store()->enqueue(directId, queued));
    state.reset();

    // The stored session no longer works, so the next start ends signed out with the database still there.
    for (const auto &token : domain().directory().tokensOf(aliceId))
        domain().directory().revokeToken(token);
    // Refuses the sending of messages, so that the waiting one can't leave the queue by being
    // delivered.
    server().faultRoute("POST", "/v1/conversations/{id0}/messages", Fault::refuse());
    auto restarted = newState();
    wait(restarted->initialize());
    ASSERT_FALSE(restarted->api());

    // Neither the clean-up before the sign-in nor the one after a sign-in that fails takes the database.
    server().faultRoute("GET", "/v1/conversations", Fault::refuse());
    EXPECT_ANY_THROW(signIn(*restarted));
    EXPECT_FALSE(restarted->api());
    EXPECT_TRUE(QFile::exists(database));
    server().clearFaults();
    // clearFaults() lifted this refusal as well. Without it the sign-in could deliver the message
    // and leave nothing pending.
    server().faultRoute("POST", "/v1/conversations/{id0}/messages", Fault::refuse());

    signIn(*restarted);
    EXPECT_EQ(wait(restarted->store()->pending()).size(), 1);
}

TEST_F(SessionLifecycleTest, AnAccountEnrolledForDeviceHistoryKeepsItsDatabase)
{
    domain().directory().setHistoryPolicy(organizationId, 1);
    auto state = newState();
    signIn(*state);
    const auto key = accountKey(service.address(), aliceId);
    // Enrolment goes on after the sign-in returns; signing out earlier could find the account not
    // yet recorded and delete its database.
    waitUntil([&] { return platform.storage->values.value("terminal_history_accounts_v1").contains(key); });

    wait(state->logout());
    EXPECT_TRUE(QFile::exists(databaseOf(aliceId)));
    // The kept account is also listed here, in a JSON array with its key as the one entry.
    EXPECT_EQ(platform.storage->values.value("organization_cache_accounts_v1"), QString(R"(["%1"])").arg(key));
}

TEST_F(SessionLifecycleTest, SwitchOrganizationAndBack)
{
    auto state = newState();
    signIn(*state);
    makeFolder(platform.platform().folders.temporary + "/attachments/a");
    server().clearLog();

    // Switching to the organization one is already in succeeds without a single request.
    wait(state->switchOrganization(organizationId));
    EXPECT_TRUE(server().log().isEmpty());

    wait(state->switchOrganization(otherOrganizationId));
    EXPECT_FALSE(state->switchingOrganization());
    EXPECT_EQ(state->organization()->id(), otherOrganizationId);
    // The same user name belongs to a different member there, so the user id changes too.
    EXPECT_EQ(state->userId(), aliceElsewhereId);
    EXPECT_TRUE(state->conversations().isEmpty());
    EXPECT_TRUE(storedSession().contains(*state->api()->token()));
    // Unlike a sign-out, a switch doesn't end the old session on the service and keeps its
    // database; the downloaded attachments go in both cases.
    EXPECT_TRUE(server().logged("POST", "/v1/auth/logout").isEmpty());
    EXPECT_FALSE(QDir(platform.platform().folders.temporary + "/attachments").exists());
    EXPECT_TRUE(QFile::exists(databaseOf(aliceId)));

    // Back again, the lists show from the snapshot at once.
    server().faultRoute("GET", "/v1/conversations", Fault::stall());
    wait(state->switchOrganization(organizationId));
    EXPECT_EQ(state->userId(), aliceId);
    ASSERT_EQ(state->conversations().size(), 1);
    EXPECT_EQ(state->conversations().first().id(), directId);
}

TEST_F(SessionLifecycleTest, SwitchRefusals)
{
    auto state = newState();
    // Signed out, there is no human account to switch with, and the refusal says so.
    EXPECT_EQ(failure<StateError>(state->switchOrganization(otherOrganizationId)).message(), "请使用真人账号切换组织");
    signIn(*state);
    // Holds the first switch open, so that the second meets it while it runs.
    server().faultRoute("POST", "/v1/organizations/{id0}/switch", Fault::delayBy(1s));
    const auto first = state->switchOrganization(otherOrganizationId);
    EXPECT_TRUE(state->switchingOrganization());
    EXPECT_EQ(failure<StateError>(state->switchOrganization(otherOrganizationId)).message(), "正在切换组织");
    waitUntil([&] {
        return !server().logged("POST", "/v1/organizations/" + otherOrganizationId.toUtf8() + "/switch").isEmpty();
    });
    // This cancels a running switch as well as a login. The service's answer still comes when the
    // clock moves, but the organization stays as it was.
    state->cancelPendingLogin();
    clock.advance(1s);
    EXPECT_EQ(failure<StateError>(first).message(), "切换操作已取消");
    EXPECT_FALSE(state->switchingOrganization());
    EXPECT_EQ(state->organization()->id(), organizationId);
}

TEST_F(SessionLifecycleTest, LateAnswerOfAnOldSessionChangesNothing)
{
    auto state = newState();
    signIn(*state);
    server().faultRoute("GET", "/v1/conversations", Fault::delayBy(1s));
    server().clearLog();
    const auto stale = state->refresh();
    // Alice's request has to be at the service before she signs out, so that its late answer falls
    // into Bob's session.
    waitForRequests("GET", "/conversations");
    wait(state->logout());
    server().clearFaults();
    signIn(*state, "bob");
    // Keeps Bob's own refresh running until the end, so that the stale one finishes in the middle
    // of it.
    server().faultRoute("GET", "/v1/members", Fault::stall());
    const auto running = state->refresh();
    EXPECT_TRUE(state->refreshRunning());

    // Bob isn't in this group. Were Alice's lists taken over with it, he would have two
    // conversations, not one.
    domain().conversations().addGroup(aliceId, "只给林晓的群", {aliceId});
    clock.advance(1s);
    wait(stale);
    EXPECT_EQ(state->userId(), bobId);
    EXPECT_EQ(state->conversations().size(), 1);
    // The end of the old refresh must not clear the running mark of the new one.
    EXPECT_TRUE(state->refreshRunning());
}

} // namespace
} // namespace dravik::test
