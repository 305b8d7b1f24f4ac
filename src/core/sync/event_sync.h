// Keeps one account's local store in step with the service's event log. A catch-up fetches the events after the
// stored cursor page by page, stores each page in one transaction, hands it on and acknowledges it. A WebSocket only
// signals that new events exist; a keepalive pings it, reports presence and catches up; a lost socket is reconnected
// with back-off. One exists per signed-in session.
#pragma once

#include "base/async.h"
#include "core/records/event_record.h"
#include "core/sync/sync_service.h"
#include "platform/web_socket.h"

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

class LocalStore;

// One event of the service's log, and the service's page of them.
using SyncEvent = EventRecord;
using EventPage = EventPageRecord;

class EventSync : public QObject {
public:
    // Called after each stored page that holds events. A failure fails the catch-up.
    using EventsHandler = std::function<void(const QList<SyncEvent> &events)>;
    // Connected when the socket opens; not connected, with the error's text, when an attempt or a catch-up fails,
    // and without text each time a reconnect is scheduled.
    using ConnectionHandler = std::function<void(bool connected, std::optional<QString> error)>;
    // Lets the media archive keep the previews of stored events before a run and before each acknowledgement.
    using Prefetch = std::function<std::optional<Task<>>()>;

    static constexpr int kPageSize = 100;
    static constexpr Duration kConnectTimeout = 15s;
    static constexpr Duration kKeepaliveInterval = 30s;
    static constexpr Duration kLongestBackoff = 30s;
    static constexpr Duration kMostJitter = 999ms;

    EventSync(std::shared_ptr<SyncService> service, std::shared_ptr<LocalStore> store, WebSocketFactory webSockets,
              EventsHandler onEvents, ConnectionHandler onConnection, QObject *parent = nullptr);
    ~EventSync() override;

    void setArchivePrefetch(Prefetch prefetch) { m_archivePrefetch = std::move(prefetch); }
    // Called as each catch-up ends, whether it stored anything or failed; not once sync has stopped.
    void setCatchUpEnded(std::function<void()> handler) { m_onCatchUpEnded = std::move(handler); }

    // Makes one connect attempt and ends with it; on failure a reconnect is scheduled.
    Task<> start();
    // Ends timers and socket, and waits for the running catch-up to reach its next check. Reports nothing.
    Task<> stop();
    // Runs one catch-up after those already queued; fails with that run's error.
    Task<> catchUp();

    bool isConnected() const { return m_socket != nullptr; }
    // While a page is handed on: it was full, so the same catch-up goes on with the next.
    bool morePagesFollow() const { return m_morePagesFollow; }

private:
    Task<> connectOnce();
    Task<std::unique_ptr<WebSocket>> openSocket(qint64 cursor, std::shared_ptr<bool> ended);
    void adopt(std::unique_ptr<WebSocket> socket);
    void onSocketEnded(const WebSocket *socket);
    void onFrame(const QString &text);
    void onKeepalive();
    Task<> catchUpAndReport();
    void scheduleReconnect();
    void dropSocket();
    void report(bool connected, std::optional<QString> error = std::nullopt);

    Task<> queuedRun(Task<> previous);
    Task<> run();
    Task<bool> prefetchUnlessStopped();

    std::shared_ptr<SyncService> m_service;
    std::shared_ptr<LocalStore> m_store;
    WebSocketFactory m_webSockets;
    EventsHandler m_onEvents;
    ConnectionHandler m_onConnection;
    Prefetch m_archivePrefetch;
    std::function<void()> m_onCatchUpEnded;
    bool m_morePagesFollow = false;

    std::unique_ptr<WebSocket> m_socket;
    // The socket being opened fails with Cancelled when sync stops meanwhile.
    std::optional<Completer<>> m_opening;
    Timer m_keepalive;
    Timer m_reconnect;
    bool m_stopped = false;
    Completer<> m_stopSignal;
    int m_attempt = 0;
    // A failed catch-up was reported while the socket stayed open; the next good one reports connected again.
    bool m_failureReported = false;
    Task<> m_runChain = ready();
    // The queued run that has not started yet, which further catch-ups join.
    std::optional<Task<>> m_waitingRun;
    bool m_runWaits = false;
};

} // namespace dravik
