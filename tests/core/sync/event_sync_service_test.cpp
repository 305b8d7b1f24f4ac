// Event sync against the stand-in service over real TLS: the real client, the real store on disk, the real socket.

#include "core/api/api.h"
#include "core/store/local_store.h"
#include "core/sync/api_sync_service.h"
#include "core/sync/event_sync.h"
#include "support/manual_clock.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QTemporaryDir>

namespace dravik::test {
namespace {

// Runs the client end to end: a test appends events to the service's log, EventSync fetches them
// over TLS into the store on disk, and the checks compare what the service logged with what the
// store holds.
class EventSyncService : public testing::Test {
protected:
    EventSyncService()
    {
        qputenv("SSL_CERT_FILE", service.server().caFile().toUtf8());
        const auto organization = service.domain().directory().addOrganization("维岚", "weilan");
        memberId = service.domain().directory().addMember(
            {.organizationId = organization, .username = "lin", .password = "password-1234", .displayName = "林"});
        token = service.domain().directory().issueToken(memberId);
    }

    ~EventSyncService() override { qunsetenv("SSL_CERT_FILE"); }

    void SetUp() override { open(); }

    void TearDown() override { close(); }

    // Builds a new Api, store and EventSync over the same folder and token. A second call after
    // close() therefore acts as a restart: only what was written to disk carries over.
    void open()
    {
        api = std::make_shared<Api>(service.address());
        api->setToken(token);
        store = wait(LocalStore::open(LocalStore::databasePath(folder.path(), "account")));
        auto onEvents = [this](const QList<SyncEvent> &events) { handed += int(events.size()); };
        auto onConnection = [this](bool connected, std::optional<QString>) { connections.append(connected); };
        sync = std::make_unique<EventSync>(std::make_shared<ApiSyncService>(api), store, systemWebSocket, onEvents,
                                           onConnection);
    }

    void close()
    {
        // The sync uses the store, so it is stopped and destroyed before the store closes. Closing
        // the store first could pull it away from a page still being applied.
        wait(sync->stop());
        sync.reset();
        wait(store->close());
    }

    // Messages from a colleague, each an event of the member's log.
    void receive(int count)
    {
        // The numbering runs on across calls: receive(250) and then receive(3) give messages 251
        // to 253. The checks rely on it, since they compare the same numbers with event cursors
        // and with stored messages.
        for (int i = 0; i < count; ++i) {
            const auto seq = ++lastSeq;
            const QJsonObject message{
                {"id", QString("m%1").arg(seq)}, {"conversation_id", "c1"}, {"seq", seq}, {"kind", "text"}};
            service.domain().events().append(memberId, "message.created", message, QString("c1"));
        }
    }

    QStringList requestedCursors()
    {
        // Read from the server's log, so these are the cursors that really crossed the wire. A
        // request without a cursor shows as "?" and breaks the comparison instead of going
        // unnoticed.
        QStringList cursors;
        for (const auto &request : service.server().logged("GET", "/v1/events"))
            cursors.append(request.queryValue("cursor").value_or("?"));
        return cursors;
    }

    qint64 storedSeq() { return wait(store->latestMessage("c1")).value_or(MessageRecord()).seq(); }

    // Declared first, so it is built before the service and the client and destroyed after them.
    ManualClock clock;
    standin::StandInService service;
    QString memberId;
    QString token;
    QTemporaryDir folder;
    std::shared_ptr<Api> api;
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<EventSync> sync;
    int handed = 0;
    QList<bool> connections;
    qint64 lastSeq = 0;
};

TEST_F(EventSyncService, FetchesAndAcknowledgesTheLogAndGoesOnFromItsCursorAfterARestart)
{
    receive(250);
    wait(sync->catchUp());
    // With a limit of 100, 250 events make pages of 100, 100 and 50. The last is short, which ends
    // the run without a fourth request.
    EXPECT_EQ(requestedCursors(), (QStringList{"0", "100", "200"}));
    EXPECT_EQ(service.server().logged("GET", "/v1/events").first().queryValue("limit"), "100");
    EXPECT_EQ(service.domain().events().acknowledged(memberId), 250);
    EXPECT_EQ(handed, 250);
    EXPECT_EQ(storedSeq(), 250);

    // The old EventSync and its memory are gone after this, so the cursor 250 requested below can
    // only come from the database.
    close();
    open();
    receive(3);
    service.server().clearLog();
    wait(sync->catchUp());
    EXPECT_EQ(requestedCursors(), QStringList{"250"});
    EXPECT_EQ(service.domain().events().acknowledged(memberId), 253);
    EXPECT_EQ(storedSeq(), 253);
}

TEST_F(EventSyncService, FollowsTheSignalAndFillsTheGapAfterADroppedSocket)
{
    receive(5);
    wait(sync->start());
    EXPECT_EQ(connections, QList<bool>{true});
    EXPECT_EQ(service.domain().changeSignals().openSockets(memberId), 1);
    EXPECT_EQ(storedSeq(), 5);

    // A new event is signalled and fetched.
    receive(1);
    // The acknowledgement comes after the page is stored, so once the service has it the store can
    // be checked without a further wait.
    waitUntil([&] { return service.domain().events().acknowledged(memberId) == 6; });
    EXPECT_EQ(storedSeq(), 6);

    // The keepalive reports presence; the service's pong starts nothing.
    service.server().clearLog();
    clock.advance(EventSync::kKeepaliveInterval);
    waitUntil(
        [&] { return !service.server().logged("POST", "/v1/presence").isEmpty() && requestedCursors().size() == 1; });
    // Leaves time for a fetch that the pong might wrongly set off. Without it the check below
    // could pass before such a request reached the log.
    settle();
    EXPECT_EQ(requestedCursors(), QStringList{"6"});

    service.domain().changeSignals().cut(memberId);
    waitUntil([&] { return connections.size() == 2; });
    EXPECT_EQ(connections.last(), false);
    // No socket is open now, so no signal announces events 7 to 10. Only the catch-up that belongs
    // to the reconnect can find them.
    receive(4);
    // The first reconnect waits a second and its jitter; calls still under way have their own, longer limits.
    clock.advance(1s + EventSync::kMostJitter);
    waitUntil([&] { return connections.size() == 3; });
    EXPECT_EQ(connections.last(), true);
    waitUntil([&] { return service.domain().events().acknowledged(memberId) == 10; });
    EXPECT_EQ(storedSeq(), 10);
}

TEST_F(EventSyncService, AnAttemptThatTheServiceRefusesIsRetriedLater)
{
    api->setToken("revoked");
    wait(sync->start());
    // A refused attempt reports down twice, as in the socket failure of the scripted tests: once
    // for the error, once for the lost connection. start() still completes rather than failing,
    // and the one pending timer is the retry.
    EXPECT_EQ(connections, (QList<bool>{false, false}));
    EXPECT_EQ(clock.pending().size(), 1);
    EXPECT_TRUE(service.domain().changeSignals().openSockets(memberId) == 0);
}

} // namespace
} // namespace dravik::test
