/*
 * Drives EventSync step by step: an in-memory service answers its page requests, scripted sockets
 * open, fail and deliver frames when a test emits their signals, and a manual clock fires its
 * timers. The store is the real one on disk, so cursors and messages survive a restart within a
 * test. Each run goes from the stored cursor through page, store, callback and acknowledgement,
 * and the tests read that path from the lists the service and the fixture keep. Since nothing
 * moves by itself, a test has to wait for a request or socket to appear before it answers it, and
 * settle before it claims that nothing more happened.
 */
#include "base/json.h"
#include "core/store/local_store.h"
#include "core/sync/event_sync.h"
#include "support/manual_clock.h"
#include "support/wait.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace dravik::test {
namespace {

// One number serves as event id, message sequence and message name: messageEvent(3) is event 3
// carrying message "m3" with seq 3. A cursor can so be compared directly with the latest stored
// message.
QJsonObject messageEvent(qint64 id, const QString &conversation = "c1")
{
    const QJsonObject message{{"id", QString("m%1").arg(id)}, {"conversation_id", conversation}, {"seq", id}};
    return {{"id", id}, {"type", "message.created"}, {"conversation_id", conversation}, {"data", message}};
}

// The service's event log in memory. It answers pages as the service does and notes what the client sent. A request
// can be held until the test lets it go, and the next ones can be made to fail.
class LogService : public SyncService {
public:
    QList<QJsonObject> log;
    QList<qint64> requested;
    QList<qint64> acknowledged;
    int presenceReports = 0;
    int failingPages = 0;
    bool omitNextCursor = false;
    bool holdPages = false;
    QList<Completer<QJsonObject>> held;

    // Ids go on from the length of the log, so 250 events and then append(5) give 251 to 255. This
    // holds as long as entries are replaced but not removed.
    void append(int count)
    {
        for (int i = 0; i < count; ++i)
            log.append(messageEvent(log.size() + 1));
    }

    Task<QJsonObject> events(qint64 cursor, int limit) override
    {
        // Noted before the outcome is chosen, so failed and held requests count too. A failure
        // takes precedence over holding, and each one uses up one of `failingPages`.
        requested.append(cursor);
        const Completer<QJsonObject> answer;
        if (failingPages > 0) {
            --failingPages;
            answer.fail(ApiException(503, "unavailable", "服务暂不可用"));
        } else if (holdPages) {
            // The copy kept here completes the very task returned below, which is how a test
            // answers the request later.
            held.append(answer);
        } else {
            answer.complete(page(cursor, limit));
        }
        return answer.task();
    }

    // Takes the events after the cursor up to the limit and names the last one's id as the next
    // cursor. With 250 events, page(200, 100) holds 50 and points to 250, while page(250, 100) is
    // empty and repeats 250.
    QJsonObject page(qint64 cursor, int limit) const
    {
        QJsonArray items;
        for (const auto &event : log) {
            if (event.value("id").toInteger() > cursor && items.size() < limit)
                items.append(event);
        }
        const auto next = items.isEmpty() ? cursor : items.last().toObject().value("id").toInteger();
        QJsonObject answer{{"items", items}};
        if (!omitNextCursor)
            answer.insert("next_cursor", next);
        return answer;
    }

    Task<> acknowledge(qint64 cursor) override
    {
        acknowledged.append(cursor);
        return ready();
    }

    Task<> reportPresence() override
    {
        ++presenceReports;
        return ready();
    }

    WebSocketRequest changeSignal(qint64 cursor) const override
    {
        // The cursor goes into the address, where a test can read from which point the client
        // connected.
        return {QUrl(QString("wss://service.test/v1/events/ws?cursor=%1").arg(cursor)),
                {{"Authorization", "Bearer t0ken"}},
                std::nullopt};
    }
};

// A socket that the test opens, feeds and breaks by hand.
class ScriptedSocket : public WebSocket {
public:
    WebSocketRequest request;
    QStringList sent;
    // Points to a counter in the fixture, because the socket itself is deleted when its owner
    // drops it and the tests read the count afterwards. The factory has to set it before the
    // socket can be closed.
    int *closes = nullptr;

    // Only notes the request. The outcome is up to the test, which emits opened(), failed() or
    // closed(); with none of them the attempt runs into its timeout.
    void open(const WebSocketRequest &to) override { request = to; }
    void sendText(const QString &text) override { sent.append(text); }
    void ping() override {}
    void close() override { ++*closes; }
};

// One call of the connection callback. The error is kept apart from the state, since a report of
// "down" comes both with a reason and without one.
struct Report {
    bool connected;
    std::optional<QString> error;

    friend bool operator==(const Report &, const Report &) = default;
    // GoogleTest finds this by its name and uses it in failure messages, so a mismatch reads as
    // "down:connection refused", or "up:-" without an error.
    friend void PrintTo(const Report &report, std::ostream *out)
    {
        *out << (report.connected ? "up" : "down") << ":" << report.error.value_or("-").toStdString();
    }
};

class EventSyncTest : public testing::Test {
protected:
    void SetUp() override
    {
        openStore();
        makeSync();
    }

    void TearDown() override
    {
        wait(sync->stop());
        sync.reset();
        wait(store->close());
    }

    void openStore() { store = wait(LocalStore::open(LocalStore::databasePath(folder.path(), "account"))); }

    // Can be called again after a restart. The service, the store pointer and the recording lists
    // belong to the fixture, so results of the old and the new sync add up in the same lists
    // unless a test clears them.
    void makeSync()
    {
        auto factory = [this] {
            auto socket = std::make_unique<ScriptedSocket>();
            socket->closes = &closes;
            // EventSync gets sole ownership through the return value. The fixture keeps a guarded
            // pointer, which turns null on deletion and so shows whether the socket was really
            // dropped.
            sockets.append(socket.get());
            return std::unique_ptr<WebSocket>(std::move(socket));
        };
        auto onEvents = [this](const QList<SyncEvent> &events) { batches.append(int(events.size())); };
        auto onConnection = [this](bool connected, std::optional<QString> error) {
            reports.append({connected, std::move(error)});
        };
        sync = std::make_unique<EventSync>(service, store, factory, onEvents, onConnection);
    }

    // Waits for a socket that is still alive. The reference is good only until EventSync drops
    // that socket.
    ScriptedSocket &lastSocket()
    {
        waitUntil([&] { return !sockets.isEmpty() && sockets.last(); });
        return *sockets.last();
    }

    // The socket that comes after the first `made`.
    ScriptedSocket &nextSocket(qsizetype made)
    {
        // Goes by the count, because right after a drop the last entry may still be the old
        // socket.
        waitUntil([&] { return sockets.size() > made; });
        return *sockets.last();
    }

    // Starts and opens a socket, then lets its catch-up finish.
    void connect()
    {
        // Counted before start(), since sockets of earlier connections stay in the list as null
        // entries. The order matters: the signal needs a socket to come from, and start() finishes
        // only after the socket has opened and the catch-up that follows is done, so waiting for
        // it first would block.
        const auto made = sockets.size();
        const auto started = sync->start();
        waitUntil([&] { return sockets.size() > made; });
        emit sockets.last()->opened();
        wait(started);
    }

    ManualClock clock;
    QTemporaryDir folder;
    std::shared_ptr<LocalStore> store;
    // Outlives each EventSync, so after a restart the log and the noted requests are still there,
    // as they would be on a server.
    std::shared_ptr<LogService> service = std::make_shared<LogService>();
    std::unique_ptr<EventSync> sync;
    // Those that the owner has dropped are deleted, and null here.
    QList<QPointer<ScriptedSocket>> sockets;
    int closes = 0;
    // Holds the size of each batch handed on, which shows where the pages were cut and not just
    // how many events came.
    QList<int> batches;
    QList<Report> reports;
};

TEST_F(EventSyncTest, CatchesUpInPagesAndGoesOnFromTheStoredCursorAfterARestart)
{
    service->append(250);
    wait(sync->catchUp());
    EXPECT_EQ(service->requested, (QList<qint64>{0, 100, 200}));
    // Each page is acknowledged by its own last id as soon as it is stored, not once for the whole
    // run. An interrupted run so keeps the pages it finished.
    EXPECT_EQ(service->acknowledged, (QList<qint64>{100, 200, 250}));
    EXPECT_EQ(batches, (QList<int>{100, 100, 50}));
    EXPECT_EQ(wait(store->cursor()), 250);
    EXPECT_EQ(wait(store->latestMessage("c1"))->id(), "m250");

    wait(sync->stop());
    sync.reset();
    wait(store->close());
    openStore();
    makeSync();
    service->append(5);
    service->requested.clear();
    service->acknowledged.clear();
    wait(sync->catchUp());
    EXPECT_EQ(service->requested, QList<qint64>{250});
    EXPECT_EQ(service->acknowledged, QList<qint64>{255});
}

TEST_F(EventSyncTest, EndsOnAShortPageAndAcknowledgesOnlyACursor)
{
    // An empty log from cursor 0: nothing to acknowledge.
    wait(sync->catchUp());
    EXPECT_EQ(service->requested, QList<qint64>{0});
    EXPECT_TRUE(service->acknowledged.isEmpty());
    EXPECT_TRUE(batches.isEmpty());

    // A full page is followed by an empty one with the same cursor.
    service->append(100);
    service->requested.clear();
    // A page of exactly 100 can't tell whether more follow, so a second request is needed. It
    // comes back empty with cursor 100, which is acknowledged again, whereas the empty page at
    // cursor 0 above was not.
    wait(sync->catchUp());
    EXPECT_EQ(service->requested, (QList<qint64>{0, 100}));
    EXPECT_EQ(service->acknowledged, (QList<qint64>{100, 100}));

    // Without a next cursor the page is stored but the cursor stays.
    service->append(3);
    service->omitNextCursor = true;
    service->requested.clear();
    service->acknowledged.clear();
    wait(sync->catchUp());
    // Three events are a short page, so the run ends here. It acknowledges the stored cursor 100
    // although m103 is already in the store, and the next run would fetch the three again.
    EXPECT_EQ(service->requested, QList<qint64>{100});
    EXPECT_EQ(service->acknowledged, QList<qint64>{100});
    EXPECT_EQ(wait(store->cursor()), 100);
    EXPECT_EQ(wait(store->latestMessage("c1"))->id(), "m103");
}

TEST_F(EventSyncTest, APageThatFailsToApplyIsNeitherHandedOnNorAcknowledged)
{
    service->append(2);
    // The second message loses its conversation and sequence, while the first stays valid. The
    // checks show that the page is applied as a whole or not at all: the good event isn't handed
    // on either, and the cursor stays at 0.
    service->log[1].insert("data", QJsonObject{{"id", "m2"}});
    EXPECT_EQ(failure<FormatError>(sync->catchUp()).message(), "无效的消息事件");
    EXPECT_TRUE(batches.isEmpty());
    EXPECT_TRUE(service->acknowledged.isEmpty());
    EXPECT_EQ(wait(store->cursor()), 0);

    // A failed run doesn't stop the next, which fetches the same page again.
    service->log[1] = messageEvent(2);
    wait(sync->catchUp());
    EXPECT_EQ(service->requested, (QList<qint64>{0, 0}));
    EXPECT_EQ(service->acknowledged, QList<qint64>{2});
}

TEST_F(EventSyncTest, PrefetchesBeforeTheRunAndBeforeEachAcknowledgement)
{
    service->append(150);
    QStringList order;
    bool failPrefetch = false;
    // Records how many acknowledgements had been sent at the moment of each call, which fixes the
    // order of the two without any timing.
    sync->setArchivePrefetch([&]() -> std::optional<Task<>> {
        order.append(QString("prefetch after %1 acks").arg(service->acknowledged.size()));
        // Lets the call before the run succeed and fails the one after the page, so the error
        // strikes between storing and acknowledging.
        if (failPrefetch && order.size() > 1) {
            const Completer<> failed;
            failed.fail(FileError("磁盘已满"));
            return failed.task();
        }
        return ready();
    });
    wait(sync->catchUp());
    // 150 events make two pages. The first entry is the call before the run, the second comes
    // before page one is acknowledged, the third before page two, when one acknowledgement is out.
    EXPECT_EQ(order, (QStringList{"prefetch after 0 acks", "prefetch after 0 acks", "prefetch after 1 acks"}));

    // A prefetch that fails after a page leaves the page stored but unacknowledged.
    service->append(1);
    service->acknowledged.clear();
    order.clear();
    failPrefetch = true;
    EXPECT_EQ(failure<FileError>(sync->catchUp()).message(), "磁盘已满");
    // The page was stored before the prefetch ran, so the local cursor may be ahead of the
    // acknowledged one. The reverse must not happen, or the service would count events as received
    // that the client lacks.
    EXPECT_EQ(wait(store->cursor()), 151);
    EXPECT_TRUE(service->acknowledged.isEmpty());
}

TEST_F(EventSyncTest, StopEndsALongRequestAtOnceAndUsesNothingOfIt)
{
    service->append(3);
    service->holdPages = true;
    const auto running = sync->catchUp();
    waitUntil([&] { return !service->held.isEmpty(); });
    wait(sync->stop());
    // The run ends without an error although its request is still unanswered.
    wait(running);
    // The answer arrives after the stop. Applied by mistake, its three events would move the
    // cursor to 3 and fill `batches`.
    service->held.first().complete(service->page(0, 100));
    settle();
    EXPECT_EQ(wait(store->cursor()), 0);
    EXPECT_TRUE(batches.isEmpty());
    EXPECT_TRUE(service->acknowledged.isEmpty());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(EventSyncTest, ConnectsAndCatchesUpOnFramesAndKeepalives)
{
    service->append(2);
    const auto started = sync->start();
    auto &socket = lastSocket();
    // The first catch-up comes before the socket opens. It moves the cursor from 0 to 2, and the
    // socket's address then carries that 2.
    EXPECT_EQ(service->requested, QList<qint64>{0});
    EXPECT_EQ(QUrlQuery(socket.request.url).queryItemValue("cursor"), "2");
    EXPECT_EQ(socket.request.headers, (service->changeSignal(2).headers));
    emit socket.opened();
    wait(started);
    EXPECT_EQ(reports, (QList<Report>{{true, std::nullopt}}));
    // A second fetch, from 2, follows the opening. It closes the gap between the first page and
    // the moment the signals start to arrive.
    EXPECT_EQ(service->requested, (QList<qint64>{0, 2}));
    EXPECT_TRUE(sync->isConnected());

    // A pong and a frame that isn't JSON start no fetch. Any other type does, as "anything" shows
    // below: the frame is only a hint, and the events themselves come from the log.
    emit socket.textReceived(R"({"type":"pong"})");
    emit socket.textReceived("not json");
    settle();
    EXPECT_EQ(service->requested.size(), 2);
    service->append(1);
    emit socket.textReceived(R"({"type":"anything"})");
    waitUntil([&] { return service->acknowledged.contains(3); });

    clock.advance(EventSync::kKeepaliveInterval);
    // The requests are 0 and 2 from the start, 2 again for the frame and 3 for the keepalive,
    // which catches up as well as sending a ping and reporting presence.
    waitUntil([&] { return service->requested.size() == 4; });
    EXPECT_EQ(socket.sent, QStringList{R"({"type":"ping"})"});
    EXPECT_EQ(service->presenceReports, 1);
}

TEST_F(EventSyncTest, ABurstOfSignalsDuringACatchUpCostsOneRunMoreAndEachCallerSeesItsEvents)
{
    connect();
    service->holdPages = true;
    service->append(1);
    auto &socket = lastSocket();
    const auto requestsBefore = service->requested.size();
    emit socket.textReceived(R"({"type":"message.created"})");
    waitUntil([&] { return service->held.size() == 1; });
    // Built now, while the log holds one event. Built after the next append it would carry both,
    // and the run that follows would have nothing left to prove.
    const QJsonObject firstPage = service->page(0, EventSync::kPageSize);

    // Signals and calls while that page is out all wait for one run after it.
    service->append(1);
    for (int frame = 0; frame < 50; ++frame)
        emit socket.textReceived(R"({"type":"message.created"})");
    QList<Task<>> joined;
    for (int call = 0; call < 20; ++call)
        joined.append(sync->catchUp());
    // Switched off before the held page is released, so that the run after it is answered at once
    // and doesn't get stuck as well.
    service->holdPages = false;
    std::exchange(service->held, {}).first().complete(firstPage);
    for (const auto &call : joined)
        wait(call);
    // Runs beyond the expected one would show up in this time and lengthen the list of requests.
    settle();
    // 0 is the held request and 1 the single run that serves all 50 signals and 20 calls. Joining
    // the held run instead would be wrong, as its page was cut before event 2 existed.
    EXPECT_EQ(service->requested.mid(requestsBefore), (QList<qint64>{0, 1}));
    EXPECT_EQ(service->acknowledged.last(), 2);

    // Once that run has started, the next call needs a run of its own.
    service->append(1);
    wait(sync->catchUp());
    EXPECT_EQ(service->acknowledged.last(), 3);
}

TEST_F(EventSyncTest, AFailedCatchUpOnAnOpenSocketIsReportedAndTheNextGoodOneReportsConnectedAgain)
{
    connect();
    reports.clear();
    // Strikes the next request only, which is the one the keepalive makes.
    service->failingPages = 1;
    clock.advance(EventSync::kKeepaliveInterval);
    waitUntil([&] { return !reports.isEmpty(); });
    EXPECT_EQ(reports, (QList<Report>{{false, "服务暂不可用"}}));
    // isConnected() tells whether the socket is open, while the reports tell whether syncing
    // works. A failed fetch changes only the latter, so the socket is kept and the next keepalive
    // tries again on it.
    EXPECT_TRUE(sync->isConnected());
    EXPECT_EQ(closes, 0);

    clock.advance(EventSync::kKeepaliveInterval);
    waitUntil([&] { return reports.size() == 2; });
    EXPECT_EQ(reports.last(), (Report{true, std::nullopt}));
    EXPECT_EQ(sockets.size(), 1);
}

TEST_F(EventSyncTest, ReconnectsWithGrowingBackOffUntilAnOpenResetsIt)
{
    const auto started = sync->start();
    emit lastSocket().failed("connection refused");
    wait(started);
    // A failure while opening gives two reports, first with the reason and then for the lost
    // connection without one.
    EXPECT_EQ(reports, (QList<Report>{{false, "connection refused"}, {false, std::nullopt}}));

    // The wait doubles from 1 to 16 seconds and then stays at 30, where doubling would give 32.
    // Jitter is added on top, so each wait lies between the figure and the figure plus
    // kMostJitter.
    const QList<int> backoffSeconds{1, 2, 4, 8, 16, 30, 30};
    for (const int seconds : backoffSeconds) {
        const auto pending = clock.pending();
        // Only the retry timer may be pending between attempts. A leftover connect timer would
        // also make pending.first() below unreliable.
        ASSERT_EQ(pending.size(), 1);
        EXPECT_GE(pending.first(), Duration(seconds * 1000)) << seconds;
        EXPECT_LE(pending.first(), Duration(seconds * 1000) + EventSync::kMostJitter) << seconds;
        const int before = int(sockets.size());
        clock.advance(pending.first());
        waitUntil([&] { return sockets.size() == before + 1; });
        // Opening times out as well as it fails.
        clock.advance(EventSync::kConnectTimeout);
        waitUntil([&] { return clock.pending().size() == 1; });
    }
    // Entries 0 and 1 belong to the refused first attempt, so 2 is the first attempt that timed
    // out.
    EXPECT_EQ(reports.at(2).error, "连接事件通道超时");

    const auto made = sockets.size();
    clock.advance(clock.pending().first());
    emit nextSocket(made).opened();
    waitUntil([&] { return reports.last().connected; });
    // The socket had opened before it closed, so the next wait is back to about one second instead
    // of 30.
    emit lastSocket().closed();
    settle();
    ASSERT_EQ(clock.pending().size(), 1);
    EXPECT_LE(clock.pending().first(), 1s + EventSync::kMostJitter);
}

TEST_F(EventSyncTest, ADroppedSocketReconnectsAndFillsTheGap)
{
    service->append(10);
    connect();
    service->append(7);
    emit lastSocket().failed("connection reset");
    // Checked without a wait: a failure on an open socket closes it and reports it within the
    // signal itself. The report carries no reason, unlike a failure during opening.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(sync->isConnected());
    EXPECT_EQ(reports.last(), (Report{false, std::nullopt}));
    settle();
    EXPECT_FALSE(sockets.first());

    clock.advance(clock.pending().first());
    auto &second = nextSocket(1);
    // The retry fetches events 11 to 17 before it connects, so the new socket starts at 17 and not
    // at the 10 the first one had reached.
    EXPECT_EQ(QUrlQuery(second.request.url).queryItemValue("cursor"), "17");
    emit second.opened();
    waitUntil([&] { return reports.last().connected; });
    EXPECT_EQ(wait(store->cursor()), 17);
    EXPECT_EQ(service->acknowledged.last(), 17);
    EXPECT_EQ(sockets.size(), 2);
}

TEST_F(EventSyncTest, StopWhileTheSocketOpensDropsIt)
{
    const auto started = sync->start();
    // Called for its wait alone: the stop has to come when the socket exists but hasn't opened.
    lastSocket();
    wait(sync->stop());
    wait(started);
    // Neither the connect timeout nor a retry is left, and start() has finished. A stop that was
    // asked for isn't reported as a lost connection.
    EXPECT_TRUE(clock.pending().isEmpty());
    EXPECT_FALSE(sockets.first());
    EXPECT_FALSE(sync->isConnected());
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(EventSyncTest, StopLeavesNoTimerOrSocketAndStartGoesOn)
{
    connect();
    reports.clear();
    wait(sync->stop());
    EXPECT_TRUE(clock.pending().isEmpty());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(sync->isConnected());
    EXPECT_TRUE(reports.isEmpty());
    // A catch-up after the stop still completes, and the same object can then be started again
    // with a new socket.
    wait(sync->catchUp());

    service->append(4);
    connect();
    EXPECT_EQ(reports, (QList<Report>{{true, std::nullopt}}));
    EXPECT_EQ(wait(store->cursor()), 4);
}

} // namespace
} // namespace dravik::test
