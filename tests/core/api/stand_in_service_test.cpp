// The stand-in service over its real TLS: the change signal that every sync test leans on.
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QWebSocket>

namespace dravik::test {
namespace {

using namespace standin;

// Each test gets its own service holding one organization and the member alice, whose token opens
// her sockets. The handlers that openSignal() attaches write to frames and refused, which belong
// to the fixture, so frames counts messages from every socket a test opens, not from one.
class StandInServiceTest : public ::testing::Test {
protected:
    StandInServiceTest()
    {
        auto &directory = service.domain().directory();
        const auto organizationId = directory.addOrganization("维岚科技", "weilan");
        memberId = directory.addMember({.organizationId = organizationId, .username = "alice"});
        token = directory.issueToken(memberId);
    }

    // Opens the change signal; the socket is connected or refused when it returns.
    std::unique_ptr<QWebSocket> openSignal(const QString &bearer, qint64 cursor = 0)
    {
        auto socket = std::make_unique<QWebSocket>();
        auto configuration = QSslConfiguration::defaultConfiguration();
        // Adding the service's CA to the default ones lets the TLS handshake verify its
        // certificate; without it the connection would end as refused.
        configuration.addCaCertificate(service.server().caCertificate());
        socket->setSslConfiguration(configuration);
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [this](const QString &frame) {
            frames.append(QJsonDocument::fromJson(frame.toUtf8()).object());
        });
        // QWebSocket has both a getter and a signal called error, so qOverload picks the signal by
        // its argument type.
        QObject::connect(socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this] { refused = true; });
        // The cursor is the id of the last event the client already has: with one event in the
        // log, 0 is behind and 1 is up to date.
        auto address =
            service.address().replace("https://", "wss://") + "/v1/events/ws?cursor=" + QString::number(cursor);
        QNetworkRequest request{QUrl(address)};
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        socket->open(request);
        // An error has to end the wait too, since a refused socket does not reach ConnectedState.
        // Nothing sets refused back to false, so it stays true for the rest of the test.
        waitUntil([&] { return socket->state() == QAbstractSocket::ConnectedState || refused; });
        return socket;
    }

    StandInService service;
    QString memberId;
    QString token;
    QList<QJsonObject> frames;
    bool refused = false;
};

TEST_F(StandInServiceTest, SignalsEachNewEventAndAnswersPings)
{
    const auto socket = openSignal(token);
    ASSERT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    // The client can see its socket connected before the service has counted it. Waiting for the
    // count makes sure that both appends below find an open socket.
    waitUntil([&] { return service.domain().changeSignals().openSockets(memberId) == 1; });

    service.domain().events().append(memberId, "member.updated", {{"id", memberId}});
    service.domain().events().append(memberId, "member.updated", {{"id", memberId}});
    waitUntil([&] { return frames.size() == 2; });
    // Ids in a member's log count from 1, so the second append carries 2.
    EXPECT_EQ(frames.last().value("id"), 2);
    EXPECT_NE(frames.last().value("type"), "pong");

    socket->sendTextMessage(R"({"type":"ping"})");
    waitUntil([&] { return frames.size() == 3; });
    EXPECT_EQ(frames.last().value("type"), "pong");
}

TEST_F(StandInServiceTest, SignalsAtOnceWhenTheLogIsAheadOfTheCursor)
{
    service.domain().events().append(memberId, "member.updated", {{"id", memberId}});
    // Event 1 is already in the log and nothing is appended afterwards, so the one frame must come
    // from opening the socket with cursor 0.
    const auto behind = openSignal(token, 0);
    waitUntil([&] { return frames.size() == 1; });
    frames.clear();
    const auto current = openSignal(token, 1);
    ASSERT_EQ(current->state(), QAbstractSocket::ConnectedState);
    // A frame that must not come cannot be waited for, so settle() gives a wrong one time to
    // arrive before the check.
    settle();
    EXPECT_TRUE(frames.isEmpty());
}

TEST_F(StandInServiceTest, RefusesTheSignalWithoutAValidToken)
{
    const auto socket = openSignal("forged");
    EXPECT_TRUE(refused);
    EXPECT_EQ(service.domain().changeSignals().openSockets(memberId), 0);
}

} // namespace
} // namespace dravik::test
