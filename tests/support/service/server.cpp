/*
 * Runs an HTTPS server whose connections parse one request at a time and pass it to the server,
 * which logs it, takes a fault if one is due and otherwise answers from the fitting route. An
 * upgrade is only peeked at, so that the socket can move to the WebSocket server with its
 * handshake unread. Both paths share the log and the faults. While a request is being answered,
 * the connection's busy flag leaves later ones waiting. Everything is driven by signals and
 * timers, so a running event loop is needed.
 */
#include "support/service/server.h"

#include "support/service/authority.h"

#include <QFile>
#include <QMetaObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace dravik::standin {
namespace {

// A request that isn't complete within these 65,536 bytes is not taken for an upgrade and goes to
// the ordinary parser.
constexpr qsizetype kPeekBytes = 64 * 1024;
// A body goes to the socket at most this much at a time: handed over whole, a large one would be encrypted whole in
// memory first, which takes longer than sending it.
constexpr qsizetype kWritePiece = 1024 * 1024;

// Drops the first character, the leading "/": "/downloads/{file}" gives "downloads" and "{file}".
QStringList patternSegments(const QString &pattern)
{
    return pattern.mid(1).split('/');
}

// What the pattern's placeholders match, or nothing when the segments don't fit it.
std::optional<QHash<QString, QString>> match(const QStringList &pattern, const QStringList &segments)
{
    if (pattern.size() != segments.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &expected = pattern[i];
        if (expected.startsWith('{') && expected.endsWith('}')) {
            // A placeholder needs some text: the segments "downloads" and "" don't fit
            // "/downloads/{file}".
            if (segments[i].isEmpty())
                return std::nullopt;
            params.insert(expected.mid(1, expected.size() - 2), segments[i]);
        } else if (expected != segments[i]) {
            return std::nullopt;
        }
    }
    return params;
}

// A handler that fails answers as a failing service would, instead of ending the test program.
HttpResponse handle(const auto &route, const HttpRequest &request)
{
    try {
        return route.handler(request);
    } catch (const std::exception &error) {
        return HttpResponse::error(500, "internal", QString::fromUtf8(error.what()));
    }
}

bool isUpgrade(const HttpRequest &request)
{
    return request.header("upgrade").value_or(QByteArray()).toLower() == "websocket";
}

// Content-Length is that of the whole body, even when less of it is sent: with a body of 10 bytes
// and `bodyBytes` 5, the client is promised 10 and gets 5. A length among the response's own
// headers is kept instead.
QByteArray serialise(const HttpResponse &response, bool withBody, qint64 bodyBytes)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
    }
    if (!hasLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    return withBody ? head + response.body.left(bodyBytes) : head;
}

} // namespace

struct Server::Route {
    QByteArray method;
    QStringList pattern;
    Handler handler;
};

// The pattern's text is kept beside its segments because open sockets are filed and found by that
// text.
struct Server::SocketRoute {
    QString pattern;
    QStringList segments;
    UpgradeCheck check;
    SocketOpened opened;
};

struct Server::RouteFault {
    QByteArray method;
    QStringList pattern;
    Fault fault;
};

// One client connection: reads its requests one at a time and writes their answers in order.
class Server::Connection : public QObject {
public:
    Connection(Server &server, QSslSocket *socket)
        : QObject(&server)
        , m_server(server)
        , m_socket(socket)
    {
        socket->setParent(this);
        connect(socket, &QIODevice::readyRead, this, &Connection::readRequests);
        connect(socket, &QAbstractSocket::disconnected, this, &Connection::end);
        // The check matters: bytes of an earlier answer may still be leaving while the next
        // request waits out a delay, and sendBody with nothing to send would clear m_busy too
        // early.
        connect(socket, &QSslSocket::encryptedBytesWritten, this, [this] {
            if (m_unsentFrom < m_unsent.size())
                sendBody();
        });
    }

    QSslSocket *socket() const { return m_socket; }

    // Without a body, as for HEAD, sendBody finds nothing to write and only ends the turn.
    void answer(const HttpResponse &response, bool withBody)
    {
        m_socket->write(serialise(response, false, 0));
        m_unsent = withBody ? response.body : QByteArray();
        m_unsentFrom = 0;
        sendBody();
    }

    // Promises the whole body and sends half of it; then closes, or sends nothing more.
    void answerHalf(const HttpResponse &response, bool close)
    {
        // Bypasses sendBody, so m_busy stays set and no further request is read. Of 11 bytes, 5
        // are sent.
        m_socket->write(serialise(response, true, response.body.size() / 2));
        if (close)
            drop();
    }

    // Closes without a word more; what was written still goes out.
    void drop()
    {
        m_busy = true;
        m_socket->disconnectFromHost();
    }

    // Reads nothing more until it is handed over or closed.
    void hold() { m_busy = true; }

    // end() stops this timer, so an action that uses the connection doesn't run after the client
    // has gone.
    void later(Duration delay, std::function<void()> action) { m_timer.start(delay, std::move(action)); }

    // Hands the socket to the WebSocket server, which then owns it.
    QSslSocket *release()
    {
        // The signals are cut and the parent removed before end(), so that the socket neither
        // calls back into this connection nor is deleted with it.
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->setParent(nullptr);
        auto *socket = std::exchange(m_socket, nullptr);
        end();
        return socket;
    }

private:
    // Writes the next pieces of the body while the socket has little to send; the next request is read once all of
    // it is on its way.
    void sendBody()
    {
        // Adds a piece whenever less than 1 MiB is waiting, plain and encrypted together. A body
        // of 2.5 MiB goes as 1, 1 and 0.5 MiB.
        while (m_unsentFrom < m_unsent.size() &&
               m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < kWritePiece) {
            const qsizetype piece = std::min(kWritePiece, m_unsent.size() - m_unsentFrom);
            m_socket->write(m_unsent.constData() + m_unsentFrom, piece);
            m_unsentFrom += piece;
        }
        if (m_unsentFrom < m_unsent.size())
            return;
        m_unsent.clear();
        m_unsentFrom = 0;
        m_busy = false;
        // The next request may have arrived during the busy turn, with no further readyRead to
        // announce it. The call is queued because this often runs inside readRequests itself, by
        // way of serve() and answer().
        QMetaObject::invokeMethod(this, &Connection::readRequests, Qt::QueuedConnection);
    }

    void readRequests()
    {
        // Bytes that arrive during a busy turn stay in the socket until the turn ends.
        if (m_busy || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Looks for an upgrade only between requests; in the middle of one, the waiting bytes are
        // the rest of that request.
        if (m_parser.isIdle() && handedOver())
            return;
        const auto result = m_parser.feed(m_socket->readAll());
        if (result == RequestParser::Result::Malformed) {
            // The connection closes after this answer, since nothing tells where the next request
            // would begin.
            const auto refusal = HttpResponse::error(400, "bad_request", "Malformed request");
            m_socket->write(serialise(refusal, true, refusal.body.size()));
            drop();
        } else if (result == RequestParser::Result::Complete) {
            // Set before serve(), which may answer within the call and clear the flag again; set
            // afterwards, it would block the connection for good.
            m_busy = true;
            m_server.serve(this, m_parser.takeRequest());
        }
    }

    // A WebSocket upgrade is looked at before it is read, so that the WebSocket server can read it itself.
    bool handedOver()
    {
        // A parser of its own reads the peeked copy, so m_parser stays idle and the socket keeps
        // every byte.
        RequestParser head;
        if (head.feed(m_socket->peek(kPeekBytes)) != RequestParser::Result::Complete)
            return false;
        const HttpRequest request = head.takeRequest();
        // An upgrade that fits no WebSocket pattern returns false and is then served as an
        // ordinary request.
        return isUpgrade(request) && m_server.upgrade(this, request);
    }

    // Deletion is deferred because this runs inside a signal of the connection's own socket, or
    // inside release().
    void end()
    {
        m_timer.stop();
        m_server.m_connections.removeOne(this);
        deleteLater();
    }

    Server &m_server;
    // Null once release() has handed the socket over.
    QSslSocket *m_socket;
    RequestParser m_parser;
    Timer m_timer;
    // Set from a complete request until its answer is wholly written to the socket; it stays set
    // after hold(), drop() or half an answer.
    bool m_busy = false;
    QByteArray m_unsent;
    qsizetype m_unsentFrom = 0;
};

// The WebSocket server is non-secure and doesn't listen itself: it is given sockets on which
// m_server has already set up TLS.
Server::Server(quint16 port, QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QSslServer>())
    , m_sockets(std::make_unique<QWebSocketServer>("stand-in", QWebSocketServer::NonSecureMode))
{
    const Authority authority = Authority::make("Stand-in Test CA");
    m_ca = authority.caCertificate;
    // The folder is temporary, so the path is good only while this server lives.
    m_caFile = m_folder.filePath("ca.pem");
    QFile file(m_caFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_ca.toPem()) < 0)
        qFatal("the stand-in cannot write its CA file");
    file.close();

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(authority.leafCertificate);
    configuration.setPrivateKey(authority.leafKey);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(static_cast<QSslSocket *>(socket));
    });
    connect(m_sockets.get(), &QWebSocketServer::newConnection, this, &Server::socketAccepted);
    if (!m_server->listen(QHostAddress::LocalHost, port))
        qFatal("the stand-in cannot listen on the loopback address at port %u", unsigned(port));
}

Server::~Server()
{
    // Each socket is disconnected from the server first; otherwise abort() would run the closing
    // handler, which schedules a deletion of its own.
    for (const auto &[pattern, socket] : std::exchange(m_openSockets, {})) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    qDeleteAll(std::exchange(m_connections, {}));
    m_server->close();
}

QString Server::address() const
{
    return QString("https://127.0.0.1:%1").arg(port());
}

quint16 Server::port() const
{
    // With port 0 asked for, this is the port the system chose.
    return m_server->serverPort();
}

QString Server::caFile() const
{
    return m_caFile;
}

QSslCertificate Server::caCertificate() const
{
    return m_ca;
}

void Server::route(const QByteArray &method, const QString &pattern, Handler handler)
{
    const QStringList segments = patternSegments(pattern);
    // A replaced route keeps its place in the order. Patterns are compared as text, so "/a/{x}"
    // and "/a/{y}" are two routes, and for the same method the earlier one answers.
    for (Route &existing : m_routes) {
        if (existing.method == method && existing.pattern == segments) {
            existing.handler = std::move(handler);
            return;
        }
    }
    m_routes.append(Route{method, segments, std::move(handler)});
}

void Server::webSocket(const QString &pattern, UpgradeCheck check, SocketOpened opened)
{
    // Nothing is replaced here: when a pattern is registered twice, the first check decides, and
    // both `opened` callbacks run.
    m_socketRoutes.append(SocketRoute{pattern, patternSegments(pattern), std::move(check), std::move(opened)});
}

QList<QWebSocket *> Server::sockets(const QString &pattern) const
{
    QList<QWebSocket *> found;
    for (const auto &[routePattern, socket] : m_openSockets) {
        if (routePattern == pattern)
            found.append(socket);
    }
    return found;
}

void Server::pushText(const QString &pattern, const QString &text)
{
    for (QWebSocket *socket : sockets(pattern))
        socket->sendTextMessage(text);
}

void Server::dropSockets(const QString &pattern)
{
    // Walks the copy that sockets() returns, because abort() can remove the entry from
    // m_openSockets during the loop.
    for (QWebSocket *socket : sockets(pattern))
        socket->abort();
}

void Server::faultRoute(const QByteArray &method, const QString &pattern, Fault fault)
{
    m_routeFaults.append(RouteFault{method, patternSegments(pattern), fault});
}

void Server::faultNext(Fault fault, int count)
{
    // Entries are used up in order: refuse() with count 2 and then stall() refuse two requests and
    // stall the third.
    m_nextFaults.append({fault, count});
}

void Server::clearFaults()
{
    m_routeFaults.clear();
    m_nextFaults.clear();
}

QList<HttpRequest> Server::logged(const QByteArray &method, const QByteArray &rawPath) const
{
    QList<HttpRequest> found;
    for (const HttpRequest &request : m_log) {
        if (request.method == method && request.rawPath == rawPath)
            found.append(request);
    }
    return found;
}

int Server::openConnections() const
{
    // A connection handed over leaves the first list at once and counts in the second when its
    // handshake is done.
    return int(m_connections.size() + m_openSockets.size());
}

void Server::accept(QSslSocket *socket)
{
    m_connections.append(new Connection(*this, socket));
}

void Server::serve(Connection *connection, HttpRequest request)
{
    // Comes before takeFault, so a slot connected directly to the signal can still set a fault for
    // this very request.
    m_log.append(request);
    emit requestReceived(request);
    const std::optional<Fault> fault = takeFault(request);
    const bool withBody = request.method != "HEAD";
    if (!fault) {
        connection->answer(dispatch(request), withBody);
        return;
    }
    switch (fault->kind) {
    case Fault::Kind::Refuse:
        connection->drop();
        return;
    case Fault::Kind::Stall:
        // m_busy stays set, so the connection reads nothing more until it ends.
        return;
    case Fault::Kind::Delay:
        // The handler runs when the delay is over and sees the state of that time.
        connection->later(fault->delay, [this, connection, request, withBody]() mutable {
            connection->answer(dispatch(request), withBody);
        });
        return;
    case Fault::Kind::CutBody:
    case Fault::Kind::StallBody:
        connection->answerHalf(dispatch(request), fault->kind == Fault::Kind::CutBody);
        return;
    case Fault::Kind::CommitThenDrop:
        dispatch(request);
        connection->drop();
        return;
    }
}

std::optional<Fault> Server::takeFault(const HttpRequest &request)
{
    if (!m_nextFaults.isEmpty()) {
        auto &[fault, count] = m_nextFaults.first();
        // Copied, because `fault` refers into the entry that may be removed next.
        const Fault taken = fault;
        if (--count <= 0)
            m_nextFaults.removeFirst();
        return taken;
    }
    // The first fault that fits wins, so an earlier one hides a later one for the same route.
    for (const RouteFault &routeFault : std::as_const(m_routeFaults)) {
        const bool methodFits = routeFault.method == "*" || routeFault.method == request.method;
        if (methodFits && match(routeFault.pattern, request.segments))
            return routeFault.fault;
    }
    return std::nullopt;
}

HttpResponse Server::dispatch(HttpRequest &request)
{
    const QByteArray method = request.method == "HEAD" ? QByteArray("GET") : request.method;
    bool pathKnown = false;
    // HEAD first looks for a HEAD or "*" route, then falls back to GET; for other methods both
    // rounds look for the same.
    for (const QByteArray &wanted : {request.method, method}) {
        for (const Route &route : std::as_const(m_routes)) {
            const auto params = match(route.pattern, request.segments);
            if (!params)
                continue;
            // A path that fits under another method only gives 405 instead of 404.
            pathKnown = true;
            if (route.method == wanted || route.method == "*") {
                request.params = *params;
                return handle(route, request);
            }
        }
    }
    if (pathKnown)
        return HttpResponse::error(405, "method_not_allowed", "Method not allowed");
    return HttpResponse::error(404, "not_found", "Not found");
}

// Returns true as soon as a pattern fits, even if the upgrade is then refused or held, so that the
// caller leaves the handshake unread.
bool Server::upgrade(Connection *connection, const HttpRequest &request)
{
    for (const SocketRoute &route : std::as_const(m_socketRoutes)) {
        const auto params = match(route.segments, request.segments);
        if (!params)
            continue;
        HttpRequest upgrade = request;
        upgrade.params = *params;
        m_log.append(upgrade);
        emit requestReceived(upgrade);
        // Upgrades draw on the same faults as ordinary requests and use up a faultNext count too.
        const std::optional<Fault> fault = takeFault(upgrade);
        if (!fault) {
            admit(connection, route, upgrade);
        } else if (fault->kind == Fault::Kind::Stall) {
            connection->hold();
        } else if (fault->kind == Fault::Kind::Delay) {
            connection->hold();
            // The route is captured by value, since the list may change before the delay is over.
            connection->later(fault->delay, [this, connection, route, upgrade] { admit(connection, route, upgrade); });
        } else {
            connection->drop();
        }
        return true;
    }
    return false;
}

void Server::admit(Connection *connection, const SocketRoute &route, const HttpRequest &upgrade)
{
    if (const auto refusal = route.check ? route.check(upgrade) : std::nullopt) {
        // The handshake was only peeked at; its bytes are discarded, as nothing will read them
        // after a refusal.
        connection->socket()->skip(connection->socket()->bytesAvailable());
        connection->socket()->write(serialise(*refusal, true, refusal->body.size()));
        connection->drop();
        return;
    }
    // Noted before the handover, so that socketAccepted() can find the request that belongs to the
    // new socket.
    m_pendingUpgrades.append({route.pattern, upgrade});
    m_sockets->handleConnection(connection->release());
}

void Server::socketAccepted()
{
    while (QWebSocket *socket = m_sockets->nextPendingConnection()) {
        const QByteArray rawPath = socket->requestUrl().path(QUrl::FullyEncoded).toUtf8();
        // The new socket is paired with its request by raw path; of several waiting on one path,
        // the oldest is taken.
        const auto pending = std::find_if(m_pendingUpgrades.begin(), m_pendingUpgrades.end(),
                                          [&](const auto &entry) { return entry.second.rawPath == rawPath; });
        if (pending == m_pendingUpgrades.end()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Copied before erase(), which makes the iterator invalid.
        const auto [pattern, upgrade] = *pending;
        m_pendingUpgrades.erase(pending);
        m_openSockets.append({pattern, socket});
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_openSockets.removeIf([socket](const auto &entry) { return entry.second == socket; });
            socket->deleteLater();
        });
        // Runs once the socket is listed, so a pushText() from within `opened` reaches it too.
        for (const SocketRoute &route : std::as_const(m_socketRoutes)) {
            if (route.pattern == pattern && route.opened)
                route.opened(socket, upgrade);
        }
    }
}

} // namespace dravik::standin
