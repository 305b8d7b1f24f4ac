// The stand-in service's server: HTTPS and WebSockets on one loopback port, under a throwaway certificate authority.
//
// Handlers are registered by method and path pattern; "{name}" in a pattern matches one path segment, which the
// handler finds decoded in `request.params`. The server is strict: a path that no route knows gets a 404 with the
// service's error body. Every request is logged before it is answered. Faults can be put on a route or on the next
// requests, so that tests see what a broken network or a failing service does. Delays run on the replaceable clock,
// so under a ManualClock a delayed answer waits until the clock is advanced. Qt's client sends a GET once more on a
// new connection when one closes before its answer: refusing a GET once goes unnoticed, twice is an error. On a
// WebSocket upgrade, a delay or a stall holds the handshake, and any other fault refuses it.
#pragma once

#include "base/clock.h"
#include "support/service/http.h"

#include <QObject>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QSslServer;
class QSslSocket;
class QWebSocket;
class QWebSocketServer;
QT_END_NAMESPACE

namespace dravik::standin {

// What the server does to a request instead of answering it plainly.
struct Fault {
    enum class Kind {
        Refuse,         // closes the connection; the handler doesn't run
        Delay,          // waits `delay`, then runs the handler and answers
        Stall,          // never answers; the handler doesn't run
        CutBody,        // runs the handler, promises the whole body's length, sends half of it and closes
        CommitThenDrop, // runs the handler, then closes without answering
        StallBody,      // runs the handler, sends the head and half of the body, then nothing more
    };

    Kind kind;
    Duration delay{};

    static Fault refuse() { return {Kind::Refuse}; }
    static Fault delayBy(Duration delay) { return {Kind::Delay, delay}; }
    static Fault stall() { return {Kind::Stall}; }
    static Fault cutBody() { return {Kind::CutBody}; }
    static Fault commitThenDrop() { return {Kind::CommitThenDrop}; }
    static Fault stallBody() { return {Kind::StallBody}; }
};

using Handler = std::function<HttpResponse(const HttpRequest &request)>;
// Gives a refusal for an upgrade, or nothing to accept it.
using UpgradeCheck = std::function<std::optional<HttpResponse>(const HttpRequest &upgrade)>;
// Gets each accepted socket; the server owns it and closes it when it ends.
using SocketOpened = std::function<void(QWebSocket *socket, const HttpRequest &upgrade)>;

class Server : public QObject {
    Q_OBJECT

public:
    // Port 0 takes any free port.
    explicit Server(quint16 port = 0, QObject *parent = nullptr);
    ~Server() override;

    // "https://127.0.0.1:{port}", without a trailing "/".
    QString address() const;
    quint16 port() const;
    // The PEM file of the certificate authority, for SSL_CERT_FILE.
    QString caFile() const;
    QSslCertificate caCertificate() const;

    // A later route for the same method and pattern replaces the earlier one. The method "*" matches any.
    void route(const QByteArray &method, const QString &pattern, Handler handler);
    void webSocket(const QString &pattern, UpgradeCheck check, SocketOpened opened);

    // Open sockets of the pattern, oldest first.
    QList<QWebSocket *> sockets(const QString &pattern) const;
    // Sends the text to every open socket of the pattern.
    void pushText(const QString &pattern, const QString &text);
    // Breaks off every open socket of the pattern, as a failing network would.
    void dropSockets(const QString &pattern);

    // For every request to the route from now on, until cleared.
    void faultRoute(const QByteArray &method, const QString &pattern, Fault fault);
    // For the next `count` requests, whatever their path; these come before a route's fault.
    void faultNext(Fault fault, int count = 1);
    void clearFaults();

    // Every request received, in order, the refused ones too.
    const QList<HttpRequest> &log() const { return m_log; }
    // The logged requests with this method and raw path.
    QList<HttpRequest> logged(const QByteArray &method, const QByteArray &rawPath) const;
    void clearLog() { m_log.clear(); }

    // Connections that are open now, for seeing that a client gave up on one.
    int openConnections() const;

signals:
    void requestReceived(const HttpRequest &request);

private:
    struct Route;
    struct SocketRoute;
    struct RouteFault;
    class Connection;

    void accept(QSslSocket *socket);
    void serve(Connection *connection, HttpRequest request);
    std::optional<Fault> takeFault(const HttpRequest &request);
    HttpResponse dispatch(HttpRequest &request);
    bool upgrade(Connection *connection, const HttpRequest &request);
    void admit(Connection *connection, const SocketRoute &route, const HttpRequest &upgrade);
    void socketAccepted();

    std::unique_ptr<QSslServer> m_server;
    std::unique_ptr<QWebSocketServer> m_sockets;
    QTemporaryDir m_folder;
    QString m_caFile;
    QSslCertificate m_ca;
    QList<Route> m_routes;
    QList<SocketRoute> m_socketRoutes;
    QList<RouteFault> m_routeFaults;
    QList<std::pair<Fault, int>> m_nextFaults;
    QList<HttpRequest> m_log;
    QList<std::pair<QString, HttpRequest>> m_pendingUpgrades;
    QList<std::pair<QString, QWebSocket *>> m_openSockets;
    QList<Connection *> m_connections;
};

} // namespace dravik::standin
