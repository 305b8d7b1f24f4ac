// The stand-in's server on its own, seen by a plain Qt client: what the other tests stand on.

#include "support/manual_clock.h"
#include "support/service/server.h"
#include "support/wait.h"

#include "base/async.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QWebSocket>

#include <gtest/gtest.h>

namespace dravik::standin {
namespace {

using test::waitUntil;

// A server with no routes until a test adds them, and a plain client that trusts it. The client is
// declared last so that it is destroyed before the server.
class StandInServer : public testing::Test {
protected:
    // Replaces the system's authorities instead of adding to them, so a connection succeeds only
    // if the server's certificate comes from its own authority.
    QSslConfiguration trusting() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates({server.caCertificate()});
        return configuration;
    }

    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest request(QUrl(server.address() + path));
        request.setSslConfiguration(trusting());
        return request;
    }

    // Waits for the reply and gives its status and body.
    std::pair<int, QByteArray> finish(QNetworkReply *reply)
    {
        waitUntil([reply] { return reply->isFinished(); });
        // The reply is deleted only when the event loop runs again, so callers may still read its
        // error and headers directly after this returns.
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    Server server;
    QNetworkAccessManager client;
};

TEST_F(StandInServer, RoutesByMethodAndPatternAndIsStrictAboutTheRest)
{
    server.route("GET", "/v1/things/{id}",
                 [](const HttpRequest &request) { return HttpResponse::json({{"id", request.params.value("id")}}); });

    // The path is split before it is decoded, so "%2F" ends up inside the id instead of starting a
    // new segment. In the query "+" stands for a space.
    const auto [status, body] = finish(client.get(request("/v1/things/a%2Fb%20c?x=1+2")));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, R"({"id":"a/b c"})");
    ASSERT_EQ(server.log().size(), 1);
    EXPECT_EQ(server.log()[0].rawPath, "/v1/things/a%2Fb%20c");
    EXPECT_EQ(server.log()[0].queryValue("x"), "1 2");

    const auto [unknown, error] = finish(client.get(request("/v1/nothing")));
    EXPECT_EQ(unknown, 404);
    EXPECT_EQ(error, R"({"error":{"code":"not_found","message":"Not found"}})");
    // A known path with the wrong method is told apart from an unknown path: 405 and not 404.
    EXPECT_EQ(finish(client.deleteResource(request("/v1/things/x"))).first, 405);

    // No HEAD route was added: the GET route answers, its body is left out, and Content-Length
    // still gives the 12 bytes that GET would have sent.
    QNetworkReply *head = client.head(request("/v1/things/abc"));
    EXPECT_EQ(finish(head), std::pair(200, QByteArray()));
    EXPECT_EQ(head->header(QNetworkRequest::ContentLengthHeader).toInt(), QByteArray(R"({"id":"abc"})").size());

    // The return type has to be written out, as a lambda that only throws would be taken to return
    // nothing.
    server.route("GET", "/v1/broken", [](const HttpRequest &) -> HttpResponse { throw std::runtime_error("bug"); });
    EXPECT_EQ(finish(client.get(request("/v1/broken"))),
              std::pair(500, QByteArray(R"({"error":{"code":"internal","message":"bug"}})")));
}

TEST_F(StandInServer, ParsesMultipartBodies)
{
    // Stays unset until the handler has run, so a request that never got there isn't mistaken for
    // one without parts.
    std::optional<QList<FormPart>> parts;
    server.route("POST", "/v1/files", [&](const HttpRequest &request) {
        parts = request.formParts();
        return HttpResponse::json({});
    });
    QNetworkRequest post = request("/v1/files");
    post.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=XyZ");
    // Written by hand to hold the awkward cases: escaped quotes in a file name, and a line break
    // inside the content. Only the break directly before a boundary belongs to the delimiter, so
    // the file keeps "line\r\nline" without a trailing one.
    const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"conversation_id\"\r\n\r\nc1\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a \\\"b\\\".txt\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\nline\r\nline\r\n--XyZ--\r\n";
    EXPECT_EQ(finish(client.post(post, body)).first, 200);

    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2);
    EXPECT_EQ((*parts)[0].name, "conversation_id");
    EXPECT_EQ((*parts)[0].body, "c1");
    EXPECT_EQ((*parts)[1].fileName, "a \"b\".txt");
    EXPECT_EQ((*parts)[1].contentType, "application/octet-stream");
    EXPECT_EQ((*parts)[1].body, "line\r\nline");
}

TEST_F(StandInServer, AcceptsCheckedWebSocketUpgradesAndPushesText)
{
    // The first callback decides on the upgrade: a response refuses it and nullopt lets it
    // through. The second gets the open socket, along with the request that opened it.
    server.webSocket(
        "/v1/events/ws",
        [](const HttpRequest &upgrade) -> std::optional<HttpResponse> {
            if (upgrade.bearer() != "good")
                return HttpResponse::error(401, "unauthorized", "No");
            return std::nullopt;
        },
        [](QWebSocket *socket, const HttpRequest &upgrade) {
            socket->sendTextMessage("hello " + upgrade.queryValue("cursor").value_or(""));
        });

    QStringList received;
    QWebSocket socket;
    socket.setSslConfiguration(trusting());
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString &text) { received.append(text); });
    QNetworkRequest upgrade = request("/v1/events/ws?cursor=7");
    upgrade.setUrl(QUrl(upgrade.url().toString().replace("https:", "wss:")));
    upgrade.setRawHeader("Authorization", "Bearer good");
    socket.open(upgrade);
    // The greeting shows that the server has the socket. A push sent earlier could find nobody
    // connected.
    waitUntil([&] { return received.size() == 1; });
    server.pushText("/v1/events/ws", "pushed");
    waitUntil([&] { return received.size() == 2; });
    EXPECT_EQ(received, QStringList({"hello 7", "pushed"}));

    bool refused = false;
    QWebSocket stranger;
    stranger.setSslConfiguration(trusting());
    QObject::connect(&stranger, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [&] { refused = true; });
    upgrade.setRawHeader("Authorization", "Bearer bad");
    stranger.open(upgrade);
    waitUntil([&] { return refused; });
    // The refused socket was never added, so the one counted is the first.
    EXPECT_EQ(server.sockets("/v1/events/ws").size(), 1);

    server.dropSockets("/v1/events/ws");
    waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    EXPECT_TRUE(server.sockets("/v1/events/ws").isEmpty());
}

TEST_F(StandInServer, FaultsHoldOrRefuseWebSocketUpgrades)
{
    test::ManualClock clock;
    // Both callbacks may be null: upgrades are then accepted without a check and nothing is sent
    // on opening.
    server.webSocket("/v1/history/ws", nullptr, nullptr);
    const auto open = [&](QWebSocket &socket) {
        socket.setSslConfiguration(trusting());
        socket.open(QUrl(server.address().replace("https:", "wss:") + "/v1/history/ws"));
    };

    // Applies to one upgrade and is then used up, so the second socket meets only the delay.
    server.faultNext(Fault::refuse());
    bool refused = false;
    QWebSocket first;
    QObject::connect(&first, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), [&] { refused = true; });
    open(first);
    waitUntil([&] { return refused; });

    server.faultNext(Fault::delayBy(5s));
    QWebSocket second;
    open(second);
    // The refused upgrade is in the log as well, so the delayed one makes two. Its arrival has to
    // be seen before the clock moves, or the delay might not have begun.
    waitUntil([&] { return server.log().size() == 2; });
    test::settle();
    // The request is known to have arrived, so what keeps the socket waiting is the held answer.
    EXPECT_NE(second.state(), QAbstractSocket::ConnectedState);
    clock.advance(5s);
    waitUntil([&] { return second.state() == QAbstractSocket::ConnectedState; });
    EXPECT_EQ(server.sockets("/v1/history/ws").size(), 1);
}

TEST_F(StandInServer, FaultsComeForTheNextRequestsFirstThenForTheirRoute)
{
    int handled = 0;
    server.route("POST", "/v1/writes", [&](const HttpRequest &) {
        ++handled;
        return HttpResponse::json({{"ok", true}});
    });
    server.faultRoute("POST", "/v1/writes", Fault::commitThenDrop());
    // Set after the route's fault and yet used first: the next request gets the cut body, and only
    // the one after it falls to the route's fault.
    server.faultNext(Fault::cutBody());

    QNetworkReply *cut = client.post(request("/v1/writes"), QByteArray("{}"));
    const auto [cutStatus, cutBody] = finish(cut);
    // The head arrived whole, so the status looks like success and only the reply's error tells of
    // the cut. The handler had already run by then.
    EXPECT_EQ(cutStatus, 200);
    EXPECT_NE(cut->error(), QNetworkReply::NoError);
    EXPECT_EQ(handled, 1);

    QNetworkReply *dropped = client.post(request("/v1/writes"), QByteArray("{}"));
    finish(dropped);
    EXPECT_NE(dropped->error(), QNetworkReply::NoError);
    // The write took effect although the client saw a failure. The count has no upper bound
    // because the client may send the request again by itself.
    EXPECT_GE(handled, 2);

    // A plain client sends a dropped POST again on a new connection, and may still be closing that one: the last
    // request goes out on a client of its own.
    server.clearFaults();
    QNetworkAccessManager fresh;
    EXPECT_EQ(finish(fresh.post(request("/v1/writes"), QByteArray("{}"))).first, 200);
}

} // namespace
} // namespace dravik::standin
