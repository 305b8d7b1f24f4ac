/*
 * Checks how paths, queries and whole addresses are built, first on ApiPath and encodeQuery alone
 * and then through Api. Ids appended with the slash operator must stay one segment each, whatever
 * characters they hold. The last test sends awkward ids through a real request and compares what
 * the server's router decoded with what went in.
 */
#include "core/api/api.h"

#include "api_fixture.h"

#include "base/errors.h"

namespace dravik::test {
namespace {

TEST(ApiPath, EncodesEachIdAsOneSegmentAndRefusesDotSegments)
{
    const struct {
        QString id;
        QByteArray encoded;
    } cases[] = {
        {"plain-id_1.x", "/files/plain-id_1.x/preview"},
        {"a/b", "/files/a%2Fb/preview"},
        {"a b", "/files/a%20b/preview"},
        {"!*'()~", "/files/!*'()~/preview"},
        {"?#&%=+", "/files/%3F%23%26%25%3D%2B/preview"},
        {"%2E%2E", "/files/%252E%252E/preview"},
        {"...", "/files/.../preview"},
        {"维岚", "/files/%E7%BB%B4%E5%B2%9A/preview"},
    };
    // An id that already looks encoded gets its percent signs encoded again: %2E%2E becomes
    // %252E%252E, so the service decodes it back to the literal text and not to "..".
    for (const auto &[id, encoded] : cases)
        EXPECT_EQ((ApiPath("files") / id / "preview").encoded(), encoded) << id.toStdString();

    // An empty id would leave a doubled slash, and dot segments are resolved away by URL handling,
    // so either would change which resource is addressed.
    for (const QString &refused : {QString(""), QString("."), QString("..")})
        EXPECT_THROW(ApiPath("files") / refused, ArgumentError) << refused.toStdString();
    EXPECT_THROW(ApiPath("files/../admin"), ArgumentError);
    EXPECT_THROW(ApiPath("files?x=1"), ArgumentError);
    EXPECT_EQ(ApiPath("/me/avatar").encoded(), (ApiPath("me") / "avatar").encoded());
}

TEST(ApiPath, QueriesAreEncodedAsAFormInTheirOrder)
{
    // A form query writes a space as + and a plus as %2B, unlike a path segment, where a space is
    // %20.
    EXPECT_EQ(encodeQuery({{"cursor", "a b+c&d=é"}, {"limit", "100"}}), "cursor=a+b%2Bc%26d%3D%C3%A9&limit=100");
}

using ApiUri = ApiFixture;

TEST_F(ApiUri, BuildsAddressesUnderTheBaseWithoutItsTrailingSlashes)
{
    const Api slashes("https://example.test:8443///");
    EXPECT_EQ(slashes.server(), "https://example.test:8443");
    EXPECT_EQ(slashes.uri(ApiPath("me")).toString(), "https://example.test:8443/v1/me");
    EXPECT_EQ(slashes.uri(ApiPath("events"), {{"cursor", "a b"}, {"limit", "100"}}).toEncoded(),
              "https://example.test:8443/v1/events?cursor=a+b&limit=100");
    // publicUri leaves out the /v1 prefix that uri and socketUri add.
    EXPECT_EQ(slashes.publicUri(ApiPath("downloads/desktop-manifest.json")).toString(),
              "https://example.test:8443/downloads/desktop-manifest.json");
    EXPECT_EQ(slashes.socketUri(ApiPath("events/ws"), {{"cursor", "5"}}).toString(),
              "wss://example.test:8443/v1/events/ws?cursor=5");
    // The socket scheme follows the base: https gives wss, http gives ws.
    EXPECT_EQ(Api("http://10.0.0.1").socketUri(ApiPath("history/ws")).toString(), "ws://10.0.0.1/v1/history/ws");
}

TEST_F(ApiUri, AnIdReachesTheServiceAsTheOneSegmentItWas)
{
    QStringList seen;
    // The handler keeps the id as the router decoded it, so the comparison covers encoding and
    // decoding together.
    answer("/v1/conversations/{id}/messages", [&](const HttpRequest &request) {
        seen.append(request.params.value("id"));
        return HttpResponse::json({});
    });
    const QStringList ids{"a/b", "x y", "?#%", "%2E%2E", "维岚"};
    for (const QString &id : ids)
        wait(api->get(ApiPath("conversations") / id / "messages"));
    EXPECT_EQ(seen, ids);
}

} // namespace
} // namespace dravik::test
