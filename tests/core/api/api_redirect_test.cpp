/*
 * Checks which redirects Api follows, when the token goes along, and how an answer that stays a
 * redirect is reported. Redirects within the service keep the token, while a hop to another origin
 * or to plain HTTP drops it for the rest of the chain. A second TLS server and a bare TCP listener
 * play the foreign targets, so their logs show exactly what reached them.
 */
#include "api_fixture.h"

#include "base/errors.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace dravik::test {
namespace {

// A plain HTTP listener that keeps what it was sent and answers every request with an empty object.
class PlainListener {
public:
    PlainListener()
    {
        // No port is given, so the system picks a free one; address() reads it back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                // A request may arrive in several pieces, so the bytes are collected and the
                // answer waits for the blank line that ends the headers.
                received += socket->readAll();
                if (received.contains("\r\n\r\n"))
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            });
        });
    }

    QByteArray address() const { return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()); }

    QByteArray received;

private:
    QTcpServer m_server;
};

class ApiRedirect : public ApiFixture {
protected:
    ApiRedirect() { api->setToken("secret"); }

    void redirect(const QString &from, int status, const QByteArray &to)
    {
        answer(from, HttpResponse::redirect(status, to));
    }
};

TEST_F(ApiRedirect, FollowsARedirectWithinTheServiceWithTheToken)
{
    redirect("/v1/old", 301, "/v1/new");
    answer("/v1/new", HttpResponse::json({{"moved", true}}));

    EXPECT_EQ(wait(api->get(ApiPath("old"))), QJsonObject({{"moved", true}}));
    ASSERT_EQ(server.log().size(), 2);
    EXPECT_EQ(server.log()[1].rawPath, "/v1/new");
    EXPECT_EQ(server.log()[1].bearer(), "secret");
}

TEST_F(ApiRedirect, TheTokenNeverFollowsToAnotherOriginOrToPlainHttp)
{
    standin::Server other;
    other.route("GET", "/elsewhere", [](const HttpRequest &) { return HttpResponse::json({{"other", true}}); });
    // Each server has its own authority. With both in one file TLS succeeds to either, so what the
    // test sees is how the token is handled and not a refused certificate.
    const QString bothAuthorities =
        makeFile("both.pem", server.caCertificate().toPem() + other.caCertificate().toPem());
    qputenv("SSL_CERT_FILE", bothAuthorities.toUtf8());
    // A client of its own, built after the variable is set, in place of the fixture's api.
    Api trusting(server.address());
    trusting.setToken("secret");
    PlainListener plain;

    redirect("/v1/away", 302, other.address().toUtf8() + "/elsewhere");
    redirect("/v1/plain", 307, plain.address() + "/v1/plain");
    // Back to the service by way of another origin: the token stays dropped.
    redirect("/v1/round", 303, other.address().toUtf8() + "/back");
    other.route("GET", "/back", [&](const HttpRequest &) {
        return HttpResponse::redirect(302, server.address().toUtf8() + "/v1/home");
    });
    answer("/v1/home", HttpResponse::json({}));

    EXPECT_EQ(wait(trusting.get(ApiPath("away"))), QJsonObject({{"other", true}}));
    EXPECT_FALSE(other.log().value(0).header("authorization"));

    wait(trusting.get(ApiPath("plain")));
    EXPECT_TRUE(plain.received.startsWith("GET /v1/plain HTTP/1.1\r\n"));
    // Header names are case-insensitive, so the text is lowered before the search.
    EXPECT_FALSE(plain.received.toLower().contains("authorization"));

    wait(trusting.get(ApiPath("round")));
    // The chain ends at the origin it began at, and still the token is not put back.
    EXPECT_FALSE(server.logged("GET", "/v1/home").value(0).header("authorization"));
}

TEST_F(ApiRedirect, AFinalRedirectIsAFailureNotASuccess)
{
    redirect("/v1/loop", 302, "/v1/loop");
    redirect("/v1/write", 307, "/v1/elsewhere");
    answer("/v1/unchanged", HttpResponse::empty(304));
    redirect("/v1/nowhere", 302, "");
    redirect("/v1/ftp", 302, "ftp://127.0.0.1/file");

    // The calls start while the table is built and run side by side; the loop below only collects
    // their results.
    const struct {
        Task<QJsonObject> call;
        int status;
    } cases[] = {
        {api->get(ApiPath("loop")), 302},      {api->request("POST", ApiPath("write"), OrderedJson{{"a", 1}}), 307},
        {api->get(ApiPath("unchanged")), 304}, {api->get(ApiPath("nowhere")), 302},
        {api->get(ApiPath("ftp")), 302},
    };
    for (const auto &[call, status] : cases) {
        const auto error = failure<ApiException>(call);
        EXPECT_EQ(error.status(), status);
        EXPECT_EQ(error.code(), "http_error");
        // The answer has no error body, so the message is made from the status, for example
        // 请求失败（302）.
        EXPECT_EQ(error.message(), QString("请求失败（%1）").arg(status));
    }
    // The first request and five followed redirects make six; the sixth 302 is the one reported.
    EXPECT_EQ(server.logged("GET", "/v1/loop").size(), 6);
    // A 307 would require the POST to be repeated with its body, and the client does not repeat a
    // write on its own.
    EXPECT_TRUE(server.logged("POST", "/v1/elsewhere").isEmpty());
}

} // namespace
} // namespace dravik::test
