/*
 * Holds two WebSocket implementations to the same behaviour, each run getting one of them as a
 * factory in the test parameter. Emissions records what the client socket signals, while the
 * fixture's local server keeps the accepted peer and the text it heard, so both ends of a
 * connection can be checked. Everything arrives through the event loop: a test opens the socket,
 * waits for a condition, and often lets the loop run on before checking that nothing more came.
 */
#include "base/async.h"
#include "platform/socket_web_socket.h"
#include "platform/web_socket.h"
#include "support/service/server.h"
#include "support/wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace dravik::test {
namespace {

// Counts what a socket emits.
struct Emissions {
    // The lambdas capture this, so the object must stay where it was built for as long as the
    // socket can emit.
    explicit Emissions(WebSocket &socket)
    {
        QObject::connect(&socket, &WebSocket::opened, [this] { ++opened; });
        QObject::connect(&socket, &WebSocket::textReceived, [this](const QString &text) { texts.append(text); });
        QObject::connect(&socket, &WebSocket::pongReceived, [this] { ++pongs; });
        QObject::connect(&socket, &WebSocket::closed, [this] { ++closed; });
        QObject::connect(&socket, &WebSocket::failed, [this](const QString &error) { failures.append(error); });
    }

    // A connection ends by closing or by failing. Counting both lets a test wait for either and
    // then check which it was and that it came once.
    int ends() const { return closed + int(failures.size()); }

    int opened = 0;
    QStringList texts;
    int pongs = 0;
    int closed = 0;
    QStringList failures;
};

// Each test runs on the system's client and on the project's own, which the Windows program uses.
class WebSocketKinds : public testing::TestWithParam<WebSocketFactory> {
protected:
    static std::unique_ptr<WebSocket> makeSocket() { return GetParam()(); }
};

class WebSocketTest : public WebSocketKinds {
protected:
    void SetUp() override
    {
        // Without a port given, listen() picks a free one. url() reads it from the server, so it
        // is of use only after this.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            // With the server as its parent the peer is deleted together with it; tests only
            // borrow the pointer.
            peer->setParent(&server);
            QObject::connect(peer, &QWebSocket::textMessageReceived,
                             [this](const QString &text) { heard.append(text); });
        });
    }

    QUrl url() const { return QUrl(QString("ws://127.0.0.1:%1/v1/events/ws?cursor=7").arg(server.serverPort())); }

    QWebSocketServer server{"stand-in", QWebSocketServer::NonSecureMode};
    // Null until the server has accepted the client, so tests wait for it before they use it.
    QWebSocket *peer = nullptr;
    QStringList heard;
};

TEST_P(WebSocketTest, OpensWithItsHeadersAndCarriesTextAndPings)
{
    const auto socket = makeSocket();
    Emissions emissions(*socket);
    socket->open({url(), {{"Authorization", "Bearer t0ken"}}, std::nullopt});
    // The two ends learn of the handshake separately. Waiting for opened alone could leave peer
    // null in the next lines.
    waitUntil([&] { return emissions.opened == 1 && peer; });
    EXPECT_EQ(peer->request().rawHeader("Authorization"), "Bearer t0ken");
    EXPECT_EQ(peer->requestUrl().query(), "cursor=7");

    socket->sendText(R"({"type":"ping"})");
    socket->ping();
    peer->sendTextMessage("你好");
    // Three independent arrivals, in whatever order: the client's text at the peer, the pong, and
    // the peer's text at the client.
    waitUntil([&] { return !heard.isEmpty() && emissions.pongs == 1 && !emissions.texts.isEmpty(); });
    EXPECT_EQ(heard, QStringList{R"({"type":"ping"})"});
    EXPECT_EQ(emissions.texts, QStringList{"你好"});

    peer->close();
    waitUntil([&] { return emissions.ends() > 0; });
    // The wait ends at the first signal. Settling gives a second one, such as a failure after the
    // close, the chance to be counted.
    settle();
    EXPECT_EQ(emissions.closed, 1);
    EXPECT_TRUE(emissions.failures.isEmpty());
}

TEST_P(WebSocketTest, ClosingIsQuiet)
{
    const auto socket = makeSocket();
    Emissions emissions(*socket);
    socket->open({url(), {}, std::nullopt});
    waitUntil([&] { return emissions.opened == 1 && peer; });
    bool peerGone = false;
    QObject::connect(peer, &QWebSocket::disconnected, [&] { peerGone = true; });
    socket->close();
    // The peer's disconnect proves that the close has reached the other end. Only then does
    // silence on the client's side mean something.
    waitUntil([&] { return peerGone; });
    settle();
    EXPECT_EQ(emissions.ends(), 0);
}

TEST_P(WebSocketKinds, ARefusedUpgradeOrAbsentServerFailsOnce)
{
    // Answers every upgrade with a refusal, as the service does without a valid token.
    QTcpServer refuser;
    ASSERT_TRUE(refuser.listen(QHostAddress::LocalHost));
    QObject::connect(&refuser, &QTcpServer::newConnection, [&] {
        auto *connection = refuser.nextPendingConnection();
        QObject::connect(connection, &QTcpSocket::readyRead, [connection] {
            connection->readAll();
            connection->write("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            connection->disconnectFromHost();
        });
    });
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // finds no server.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto closedPort = closed.serverPort();
    closed.close();

    for (const auto port : {refuser.serverPort(), closedPort}) {
        const auto socket = makeSocket();
        Emissions emissions(*socket);
        socket->open({QUrl(QString("ws://127.0.0.1:%1/v1/events/ws").arg(port)), {}, std::nullopt});
        waitUntil([&] { return emissions.ends() > 0; });
        // A failure reported twice, or a close after the failure, would come in a later turn of
        // the loop, so some turns pass before the counts are checked.
        for (int turn = 0; turn < 20; ++turn)
            wait(nextTurn());
        EXPECT_EQ(emissions.opened, 0) << port;
        EXPECT_EQ(emissions.failures.size(), 1) << port;
        EXPECT_EQ(emissions.closed, 0) << port;
    }
}

TEST_P(WebSocketKinds, OverTlsTrustsOnlyWhatItIsGiven)
{
    standin::Server server;
    server.webSocket(
        "/v1/events/ws", [](const standin::HttpRequest &) { return std::nullopt; },
        [](QWebSocket *socket, const standin::HttpRequest &) { socket->sendTextMessage("hello"); });
    const QUrl url("wss://127.0.0.1:" + QString::number(server.port()) + "/v1/events/ws");
    auto trusting = QSslConfiguration::defaultConfiguration();
    // This replaces the default authorities, so the connection can succeed only through the
    // certificate handed over here.
    trusting.setCaCertificates({server.caCertificate()});

    const auto trusted = makeSocket();
    Emissions heard(*trusted);
    trusted->open({url, {}, trusting});
    waitUntil([&] { return heard.texts == QStringList{"hello"}; });
    EXPECT_EQ(heard.opened, 1);

    // The stand-in's authority is no system one.
    const auto stranger = makeSocket();
    Emissions refused(*stranger);
    stranger->open({url, {}, std::nullopt});
    waitUntil([&] { return refused.ends() > 0; });
    EXPECT_EQ(refused.opened, 0);
    EXPECT_EQ(refused.failures.size(), 1);
    // Still one, from the trusting client: the refused one never became a WebSocket on the server.
    EXPECT_EQ(server.sockets("/v1/events/ws").size(), 1);
}

// The index follows the order of testing::Values below, 0 for systemWebSocket and 1 for
// socketWebSocket. Reordering the values there would swap the names in the test output.
std::string clientName(const testing::TestParamInfo<WebSocketFactory> &info)
{
    return info.index == 0 ? "System" : "Own";
}

// A derived fixture does not inherit its base's instantiation, so each suite needs its own line.
// Two tests in each suite on two clients make eight runs.
INSTANTIATE_TEST_SUITE_P(Clients, WebSocketTest, testing::Values(&systemWebSocket, &socketWebSocket), clientName);
INSTANTIATE_TEST_SUITE_P(Clients, WebSocketKinds, testing::Values(&systemWebSocket, &socketWebSocket), clientName);

} // namespace
} // namespace dravik::test
