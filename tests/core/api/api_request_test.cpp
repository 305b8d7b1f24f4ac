/*
 * Checks the general request path of Api: headers and bodies sent, answers decoded, lists
 * unpacked, and failures turned into typed errors. A test registers an answer, sometimes lays a
 * fault over the same route, and then ends the task with wait or with failure for the expected
 * error type. ApiException carries a status and code from the service, FormatError means an answer
 * that could not be used, and TransportError and TimeoutError mean that no complete answer came.
 * Writes are never repeated after a lost answer.
 */
#include "api_fixture.h"

#include "base/errors.h"

#include <QNetworkReply>

namespace dravik::test {
namespace {

using ApiRequest = ApiFixture;

TEST_F(ApiRequest, SendsJsonHeadersAlwaysAndTheTokenOnlyWhileSet)
{
    answer("/v1/things", HttpResponse::json({{"ok", true}}));

    EXPECT_EQ(wait(api->get(ApiPath("things"))), QJsonObject({{"ok", true}}));
    api->setToken("t-1");
    wait(api->request("DELETE", ApiPath("things")));
    wait(api->request("POST", ApiPath("things"), OrderedJson{{"name", "维岚"}, {"a", 1}}));

    const auto &log = server.log();
    ASSERT_EQ(log.size(), 3);
    // Even a GET without a body carries the JSON content type; the charset is added only when
    // there is a body.
    EXPECT_EQ(log[0].header("content-type"), "application/json");
    EXPECT_FALSE(log[0].header("authorization"));
    EXPECT_EQ(log[1].method, "DELETE");
    EXPECT_EQ(log[1].header("content-type"), "application/json");
    EXPECT_EQ(log[1].bearer(), "t-1");
    EXPECT_EQ(log[1].header("content-length"), "0");
    EXPECT_EQ(log[2].header("content-type"), "application/json; charset=utf-8");
    // The keys keep the order they were given in. A QJsonObject would sort them and put "a" first.
    EXPECT_EQ(log[2].body, R"({"name":"维岚","a":1})");
    for (const HttpRequest &request : log)
        EXPECT_FALSE(request.header("transfer-encoding"));
}

TEST_F(ApiRequest, NeverReplaysCookies)
{
    answer("/v1/things", HttpResponse::json({}).withHeader("Set-Cookie", "session=abc; Path=/"));

    wait(api->get(ApiPath("things")));
    wait(api->get(ApiPath("things")));
    ASSERT_EQ(server.log().size(), 2);
    // The first answer set a cookie for the whole site, so a client with a working cookie jar
    // would send it here.
    EXPECT_FALSE(server.log()[1].header("cookie"));
}

TEST_F(ApiRequest, ACallOfAnApiThatIsGoneEndsWithoutAnAnswer)
{
    answer("/v1/slow", HttpResponse::json({}));
    server.faultRoute("*", "/v1/slow", Fault::stall());

    const auto call = api->get(ApiPath("slow"));
    // The call must be in flight before the Api is destroyed, or the test would not reach the case
    // of a pending answer.
    waitUntil([&] { return server.log().size() == 1; });
    api.reset();
    failure<Abandoned>(call);
    // Destroying the Api must also close its connection and not leave the stalled request open.
    waitUntil([&] { return server.openConnections() == 0; });
}

TEST_F(ApiRequest, DecodesAnswersAndTurnsFailuresIntoTheirErrors)
{
    // Sends each response through a real request, so decoding is tested together with its headers
    // and status.
    const auto decode = [&](const HttpResponse &response) {
        answer("/v1/answer", response);
        return api->get(ApiPath("answer"));
    };

    // An answer without content counts as an empty object, not as malformed JSON.
    EXPECT_EQ(wait(decode(HttpResponse::empty(204))), QJsonObject());
    EXPECT_EQ(wait(decode(HttpResponse::jsonText(R"({"name":"维岚"})"))), QJsonObject({{"name", "维岚"}}));
    // The charset that the answer names, and Latin-1 for a type that names none.
    const QString text = R"({"name":"维岚"})";
    // utf16() gives the code units in the host's byte order, two bytes each, which is the declared
    // utf-16le on a little-endian machine.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(wait(decode(HttpResponse::bytes(utf16, "application/json; charset=utf-16le"))),
              QJsonObject({{"name", "维岚"}}));
    // The byte E9 is é in Latin-1 but is not valid UTF-8 here, so the wrong default would not give
    // this text.
    EXPECT_EQ(wait(decode(HttpResponse::bytes("{\"name\":\"caf\xe9\"}", "text/plain"))),
              QJsonObject({{"name", "café"}}));

    // Code and message fall back separately: an error object without a message keeps its code and
    // gets the status text, while an error that is a plain string loses both and becomes
    // http_error.
    const struct {
        HttpResponse response;
        int status;
        QString code;
        QString message;
    } failures[] = {
        {HttpResponse::empty(500), 500, "http_error", "请求失败（500）"},
        {HttpResponse::jsonText(R"({"error":{"code":"forbidden"}})", 403), 403, "forbidden", "请求失败（403）"},
        {HttpResponse::error(409, "conflict", "名称已被占用"), 409, "conflict", "名称已被占用"},
        {HttpResponse::jsonText(R"({"error":"nope"})", 400), 400, "http_error", "请求失败（400）"},
        {HttpResponse::error(401, "unauthorized", "请重新登录"), 401, "unauthorized", "请重新登录"},
    };
    for (const auto &failure : failures) {
        // The loop variable hides the helper of the same name, hence the qualified call.
        const auto error = test::failure<ApiException>(decode(failure.response));
        EXPECT_EQ(error.status(), failure.status);
        EXPECT_EQ(error.code(), failure.code);
        EXPECT_EQ(error.message(), failure.message);
    }

    // The array and the string are valid JSON but not objects, and are refused like the truncated
    // text and the bytes that are not UTF-8. The HTML page shows that an unreadable body gives a
    // FormatError even under an error status.
    const HttpResponse malformed[] = {
        HttpResponse::html("<html><body>502 Bad Gateway</body></html>", 502),
        HttpResponse::jsonText("[1, 2]"),
        HttpResponse::jsonText("\"text\""),
        HttpResponse::jsonText(R"({"name": )"),
        HttpResponse::bytes("\xff\xfe{}", "application/json"),
    };
    for (const auto &response : malformed)
        EXPECT_FALSE(test::failure<FormatError>(decode(response)).message().isEmpty()) << response.body.toStdString();
    EXPECT_EQ(test::failure<FormatError>(decode(malformed[0])).message(), "服务器返回了无法识别的内容（502）");
}

TEST_F(ApiRequest, ListsTheItemsAsObjects)
{
    // A missing or null items list means no items. A value of another type, or one element that is
    // not an object, fails the whole list instead of being skipped.
    answer("/v1/empty", HttpResponse::json({}));
    answer("/v1/null", HttpResponse::jsonText(R"({"items":null})"));
    answer("/v1/two", HttpResponse::jsonText(R"({"items":[{"id":"a"},{"id":"b"}]})"));
    answer("/v1/wrong", HttpResponse::jsonText(R"({"items":[{"id":"a"},3]})"));
    answer("/v1/scalar", HttpResponse::jsonText(R"({"items":"a"})"));

    EXPECT_TRUE(wait(api->list(ApiPath("empty"))).isEmpty());
    EXPECT_TRUE(wait(api->list(ApiPath("null"))).isEmpty());
    EXPECT_EQ(wait(api->list(ApiPath("two"))), QList<QJsonObject>({{{"id", "a"}}, {{"id", "b"}}}));
    failure<FormatError>(api->list(ApiPath("wrong")));
    failure<FormatError>(api->list(ApiPath("scalar")));

    class Named : public Record {
    public:
        using Record::Record;
        QString id() const { return text("id"); }
    };
    // The typed form of list wraps each item in the given Record class, which needs the
    // constructor inherited above.
    const auto records = wait(api->list<Named>(ApiPath("two")));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].id(), "b");
}

TEST_F(ApiRequest, PublicGetGoesOutsideTheVersionedTreeWithOnlyAnAcceptHeader)
{
    answer("/downloads/desktop-manifest.json", HttpResponse::json({{"version", "1.0.0"}}));
    // The token is set so that its absence from the public request proves something.
    api->setToken("secret");

    EXPECT_EQ(wait(api->publicGet(ApiPath("downloads/desktop-manifest.json"))), QJsonObject({{"version", "1.0.0"}}));
    const HttpRequest request = onlyRequest();
    EXPECT_EQ(request.header("accept"), "application/json");
    EXPECT_FALSE(request.header("authorization"));
    EXPECT_FALSE(request.header("content-type"));
}

TEST_F(ApiRequest, AWholeCallOverItsLimitTimesOutAndClosesItsConnection)
{
    answer("/v1/slow", HttpResponse::json({}));
    server.faultRoute("*", "/v1/slow", Fault::stall());

    const auto call = api->get(ApiPath("slow"));
    // Waiting for the open connection as well keeps the final check honest: a count of zero then
    // means that it was closed, not that it was never opened.
    waitUntil([&] { return server.log().size() == 1 && server.openConnections() == 1; });
    // One millisecond short of the limit the call must still be pending; the next millisecond ends
    // it.
    clock.advance(Api::kStandardLimit - 1ms);
    settle();
    EXPECT_FALSE(call.done());
    clock.advance(1ms);
    EXPECT_EQ(failure<TimeoutError>(call).message(), "请求超时，请稍后重试");
    waitUntil([&] { return server.openConnections() == 0; });
}

TEST_F(ApiRequest, AWriteWhoseAnswerIsLostIsNotSentAgain)
{
    // Counts how often the service carried out a write, while the log counts how often one
    // arrived. Both must be four, one for each call.
    int committed = 0;
    answer("/v1/writes", [&](const HttpRequest &) {
        ++committed;
        return HttpResponse::json({{"ok", true}});
    });
    // The handler runs and then the connection drops, so the writes take effect although the
    // client sees a failure.
    server.faultRoute("*", "/v1/writes", Fault::commitThenDrop());

    const Task<QJsonObject> writes[] = {
        api->request("POST", ApiPath("writes"), OrderedJson{{"text", "hi"}}),
        api->request("POST", ApiPath("writes")),
        api->request("DELETE", ApiPath("writes")),
        api->request("PATCH", ApiPath("writes"), OrderedJson{{"name", "x"}}),
    };
    for (const auto &write : writes) {
        EXPECT_EQ(failure<TransportError>(write).message(), "连接中断，无法确认服务器是否已收到请求，请刷新后再试");
    }
    settle();
    EXPECT_EQ(committed, 4);
    EXPECT_EQ(server.log().size(), 4);
}

TEST_F(ApiRequest, ABrokenNetworkGivesAClearTransportError)
{
    // The padding gives the answer a body of over 4000 bytes, long enough to be cut in the middle.
    answer("/v1/cut", HttpResponse::json({{"padding", QString(4000, 'x')}}));
    server.faultRoute("*", "/v1/cut", Fault::cutBody());
    EXPECT_EQ(failure<TransportError>(api->get(ApiPath("cut"))).message(), "服务器的回答不完整，请稍后重试");

    answer("/v1/refused", HttpResponse::json({}));
    server.faultRoute("*", "/v1/refused", Fault::refuse());
    EXPECT_FALSE(failure<TransportError>(api->request("POST", ApiPath("refused"))).message().isEmpty());

    // Nothing is expected to listen on port 1, so the connection itself fails before any TLS or
    // HTTP.
    Api nowhere("https://127.0.0.1:1");
    EXPECT_EQ(failure<TransportError>(nowhere.get(ApiPath("me"))).message(), "无法连接到服务器，请检查地址或稍后重试");
}

TEST_F(ApiRequest, AServerWhoseCertificateIsNotTrustedIsNotSpokenTo)
{
    standin::Server stranger;
    stranger.route("*", "/v1/me", [](const HttpRequest &) { return HttpResponse::json({}); });
    Api untrusting(stranger.address());
    // With a token set, the empty log below shows that the handshake failed before the request and
    // its token were sent.
    untrusting.setToken("secret");

    EXPECT_EQ(failure<TransportError>(untrusting.get(ApiPath("me"))).message(), "无法验证服务器的安全证书，连接已中止");
    EXPECT_TRUE(stranger.log().isEmpty());
}

// QNetworkAccessManager runs at most six requests at a time to one host, so six stalled uploads
// sharing a manager with the JSON calls would leave the seventh request waiting.
TEST_F(ApiRequest, SixStalledUploadsDoNotHoldUpAJsonCall)
{
    const QString file = makeFile("clip.bin", "voice");
    answer("/v1/files", HttpResponse::json({}));
    server.faultRoute("*", "/v1/files", Fault::stall());
    answer("/v1/me", HttpResponse::json({{"id", "u1"}}));

    QList<Task<QJsonObject>> uploads;
    for (int i = 0; i < 6; ++i)
        uploads.append(api->upload(file, "c1"));
    waitUntil([&] { return server.logged("POST", "/v1/files").size() == 6; });
    EXPECT_EQ(wait(api->get(ApiPath("me"))), QJsonObject({{"id", "u1"}}));
    // The uploads must still be pending, or the call might have got through on a connection that
    // one of them had freed.
    for (const auto &upload : uploads)
        EXPECT_FALSE(upload.done());
}

} // namespace
} // namespace dravik::test
