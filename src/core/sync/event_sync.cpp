/*
 * Runs two cooperating loops over one account's store: a chain of catch-up runs that pull pages,
 * and a socket life cycle of connect, adopt, lose and reconnect. Frames and the keepalive only
 * trigger catch-ups, so events enter the store through run() alone. Runs are strictly serial,
 * since each awaits the one before it in m_runChain. Stopping is cooperative: m_stopped is checked
 * again after awaits, and m_stopSignal cuts short the waits on the network and on the prefetch.
 */
#include "core/sync/event_sync.h"

#include "base/json.h"
#include "core/store/local_store.h"

#include <QRandomGenerator>

namespace dravik {

namespace {

// The back-off doubles from one second up to this many doublings.
constexpr int kMostDoublings = 5;

// These two wrappers give the work and the stop signal different results, so that firstOf's answer
// tells which of them ended.
Task<bool> endsWithTrue(Task<> work)
{
    co_await work;
    co_return true;
}

Task<bool> endsWithFalse(Task<> signal)
{
    co_await signal;
    co_return false;
}

// True when the work ended first, false when the stop signal did; the work's failure is passed on.
Task<bool> beforeStop(Task<> work, Task<> stopSignal)
{
    return firstOf(endsWithTrue(std::move(work)), endsWithFalse(std::move(stopSignal)));
}

// Holds the target by shared ownership, because the request can outlive the run that gave up on it
// when sync stopped.
Task<> keep(Task<QJsonObject> work, std::shared_ptr<QJsonObject> into)
{
    *into = co_await work;
}

// For attempts 0, 1, 2, 3, 4 the back-off is 1, 2, 4, 8 and 16 s; from attempt 5 on it would be 32
// s and is cut to 30 s. Capping the exponent also keeps the shift from overflowing after many
// failures. The jitter adds 0 to 999 ms; bounded() excludes its upper limit, hence the + 1.
Duration reconnectDelay(int attempt)
{
    const Duration backoff =
        std::min<Duration>(1s * (1 << std::min(attempt, kMostDoublings)), EventSync::kLongestBackoff);
    return backoff + Duration(QRandomGenerator::global()->bounded(qint64(EventSync::kMostJitter.count()) + 1));
}

} // namespace

EventSync::EventSync(std::shared_ptr<SyncService> service, std::shared_ptr<LocalStore> store,
                     WebSocketFactory webSockets, EventsHandler onEvents, ConnectionHandler onConnection,
                     QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_store(std::move(store))
    , m_webSockets(std::move(webSockets))
    , m_onEvents(std::move(onEvents))
    , m_onConnection(std::move(onConnection))
{
}

EventSync::~EventSync() = default;

Task<> EventSync::start()
{
    // A completer that is done would count as a stop for every new wait, so a restart needs a
    // fresh one.
    if (m_stopSignal.done())
        m_stopSignal = Completer<>();
    m_stopped = false;
    return connectOnce();
}

Task<> EventSync::stop()
{
    // Set before the signal completes, so that whatever wakes up from it already sees the stop.
    m_stopped = true;
    m_stopSignal.complete();
    m_keepalive.stop();
    m_reconnect.stop();
    if (m_opening)
        std::exchange(m_opening, std::nullopt)->fail(Cancelled());
    dropSocket();
    // Only the end of the chain matters here; a failure of its last run is not passed on.
    co_await settled(m_runChain);
}

Task<> EventSync::catchUp()
{
    // A run that waits for its turn will see all that this call asks to see, so the call joins it: a burst of change
    // signals costs one run more, not one run each, and the queue can't grow while signals come faster than runs.
    if (m_waitingRun)
        return *m_waitingRun;
    // queuedRun may get as far as run() before it returns, and run() clears this flag. Only a run
    // that is still waiting may be stored for others to join; one that has started may already
    // have read its cursor.
    m_runWaits = true;
    m_runChain = queuedRun(m_runChain);
    if (m_runWaits)
        m_waitingRun = m_runChain;
    return m_runChain;
}

Task<> EventSync::connectOnce()
{
    if (m_stopped)
        co_return;
    try {
        // Catching up first lets the socket start from a recent cursor. The second catch-up, after
        // adopt(), fetches what was logged while the socket was being opened.
        co_await catchUp();
        if (m_stopped)
            co_return;
        const auto cursor = co_await m_store->cursor();
        const auto ended = std::make_shared<bool>(false);
        auto socket = co_await openSocket(cursor, ended);
        if (m_stopped) {
            socket->close();
            co_return;
        }
        // The socket can end after it opened but before it is adopted. onSocketEnded ignores it
        // then, as it is not m_socket yet, so this flag is what leads to the reconnect.
        if (*ended)
            throw TransportError("事件通道已断开");
        adopt(std::move(socket));
        co_await catchUp();
    } catch (const std::exception &error) {
        if (m_stopped)
            co_return;
        report(false, errorText(error));
        scheduleReconnect();
    }
}

// Its handlers are in place from the start, so an end that comes before the owner has taken the socket is not lost.
Task<std::unique_ptr<WebSocket>> EventSync::openSocket(qint64 cursor, std::shared_ptr<bool> ended)
{
    auto socket = m_webSockets();
    const auto *raw = socket.get();
    const Completer<> opened;
    auto onEnd = [this, raw, opened, ended](const QString &error) {
        *ended = true;
        opened.fail(TransportError(error));
        onSocketEnded(raw);
    };
    connect(raw, &WebSocket::opened, this, [opened] { opened.complete(); });
    connect(raw, &WebSocket::failed, this, onEnd);
    connect(raw, &WebSocket::closed, this, [onEnd] { onEnd("事件通道已断开"); });
    connect(raw, &WebSocket::textReceived, this, [this, raw](const QString &text) {
        // Frames count only from the adopted socket, not from one still being opened or already
        // dropped.
        if (m_socket.get() == raw)
            onFrame(text);
    });
    // Shares its state with `opened`, so stop() can fail the wait below through it.
    m_opening = opened;
    socket->open(m_service->changeSignal(cursor));
    co_await withTimeout(opened.task(), kConnectTimeout, TimeoutError("连接事件通道超时"));
    co_return socket;
}

void EventSync::adopt(std::unique_ptr<WebSocket> socket)
{
    m_socket = std::move(socket);
    // The next loss starts again with the shortest back-off.
    m_attempt = 0;
    m_failureReported = false;
    report(true);
    m_keepalive.startRepeating(kKeepaliveInterval, [this] { onKeepalive(); });
}

// Acts only on the adopted socket. An end during opening fails the `opened` task instead, and
// connectOnce schedules the reconnect.
void EventSync::onSocketEnded(const WebSocket *socket)
{
    if (socket && m_socket.get() == socket)
        scheduleReconnect();
}

void EventSync::onFrame(const QString &text)
{
    const auto frame = json::tryParseObject(text.toUtf8());
    if (!frame || frame->value(QLatin1StringView("type")) == QJsonValue("pong"))
        return;
    // A run that waits for its turn will see what this frame announces.
    if (m_waitingRun)
        return;
    catchUpAndReport();
}

void EventSync::onKeepalive()
{
    if (m_socket)
        m_socket->sendText(OrderedJson{{"type", "ping"}}.text());
    // Presence is not awaited, and its failure neither disturbs the catch-up nor gets reported.
    settled(m_service->reportPresence());
    catchUpAndReport();
}

// A failed catch-up leaves the socket open and schedules no reconnect; the next frame or keepalive
// tries again.
Task<> EventSync::catchUpAndReport()
{
    try {
        co_await catchUp();
    } catch (const std::exception &error) {
        if (m_stopped)
            co_return;
        m_failureReported = true;
        report(false, errorText(error));
    }
}

void EventSync::scheduleReconnect()
{
    m_keepalive.stop();
    // A reconnect already pending keeps its delay, and the attempt count does not rise twice for
    // one loss.
    if (m_stopped || m_reconnect.isActive())
        return;
    dropSocket();
    report(false);
    m_reconnect.start(reconnectDelay(m_attempt++), [this] { connectOnce(); });
}

// The socket may be the one whose signal brought us here, so it goes from the event loop.
void EventSync::dropSocket()
{
    if (!m_socket)
        return;
    m_socket->close();
    m_socket.release()->deleteLater();
}

void EventSync::report(bool connected, std::optional<QString> error)
{
    if (m_onConnection)
        m_onConnection(connected, std::move(error));
}

Task<> EventSync::queuedRun(Task<> previous)
{
    // The previous run's failure belongs to its own callers and must not keep this run from
    // starting.
    co_await settled(std::move(previous));
    const auto failure = co_await settled(run());
    // The events handler may have thrown while the flag was set, so it is cleared here as well.
    m_morePagesFollow = false;
    if (m_onCatchUpEnded && !m_stopped)
        m_onCatchUpEnded();
    if (failure)
        std::rethrow_exception(failure);
    // The exchange comes last in the condition, so the mark is cleared only when the recovery is
    // really reported.
    if (m_socket && !m_stopped && std::exchange(m_failureReported, false))
        report(true);
}

Task<> EventSync::run()
{
    // From here on a new catch-up must queue its own run, because this one may read its cursor
    // before that caller's events exist.
    m_runWaits = false;
    m_waitingRun.reset();
    if (m_stopped)
        co_return;
    const auto stopSignal = m_stopSignal.task();
    if (!co_await prefetchUnlessStopped())
        co_return;
    while (!m_stopped) {
        const qint64 cursor = co_await m_store->cursor();
        const auto answer = std::make_shared<QJsonObject>();
        if (!co_await beforeStop(keep(m_service->events(cursor, kPageSize), answer), stopSignal) || m_stopped)
            break;
        const auto items = json::requireObjects(answer->value(QLatin1StringView("items")));
        const qint64 next = EventPage(*answer).nextCursor(cursor);
        const auto events = toRecords<SyncEvent>(items);
        // The page is stored before it is handed on and acknowledged. If storing fails, the run
        // ends with nothing handed on or acknowledged for this page.
        co_await m_store->persistPage(events, next);
        if (!events.isEmpty() && m_onEvents) {
            // With cursor 200, a page of 100 items and next 300 sets the flag; a page of 40 items
            // does not.
            m_morePagesFollow = items.size() >= kPageSize && next > cursor;
            m_onEvents(events);
            m_morePagesFollow = false;
        }
        if (next > 0) {
            if (!co_await prefetchUnlessStopped() || m_stopped)
                break;
            // A failed acknowledgement is ignored, as the page is already stored and the loop goes
            // on from the stored cursor.
            co_await settled(beforeStop(m_service->acknowledge(next), stopSignal));
        }
        // A short page is the last one. The cursor test ends the run on a full page that does not
        // advance, which would otherwise be fetched forever.
        if (items.size() < kPageSize || next <= cursor)
            break;
    }
}

// False means stop. Without a prefetch, or when it has nothing to do, the run goes on at once; a
// prefetch that fails makes the run fail.
Task<bool> EventSync::prefetchUnlessStopped()
{
    if (m_stopped)
        co_return false;
    if (!m_archivePrefetch)
        co_return true;
    auto prefetch = m_archivePrefetch();
    if (!prefetch)
        co_return true;
    co_return co_await beforeStop(std::move(*prefetch), m_stopSignal.task());
}

} // namespace dravik
