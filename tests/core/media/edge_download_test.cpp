#include "download_fixture.h"

namespace dravik::test {
namespace {

class EdgeDownload : public DownloadFixture {};

TEST_F(EdgeDownload, ALargeFileOfAConversationComesFromTheEdgeUnderTheEdgesOwnToken)
{
    const QByteArray bytes = pattern(8_MiB);
    service.files().put("big", 2, bytes);
    service.files().offerEdge("c1", edge);
    const QString destination = target("big.bin");

    const DownloadOptions options{.attachmentSize = 8_MiB, .conversation = "c1", .expectedDigest = sha256Hex(bytes)};
    wait(api->downloadWithProgress("big", destination, 2, options));
    wait(api->downloadWithProgress("big", destination, 2, options));
    EXPECT_EQ(readFile(destination), bytes);

    // The session is asked for once and kept; the service hears only its own token, the edge only its own.
    EXPECT_EQ(service.server().logged("POST", "/v1/attachment-sessions").size(), 1);
    EXPECT_EQ(service.server().logged("GET", "/v1/files/big/content").size(), 0);
    for (const auto &request : service.server().log())
        EXPECT_EQ(request.bearer(), token);
    ASSERT_EQ(edge.server().log().size(), 2);
    for (const auto &request : edge.server().log()) {
        EXPECT_EQ(request.bearer(), edge.token());
        EXPECT_EQ(request.rawQuery, "version=2");
    }
}

TEST_F(EdgeDownload, TheEdgeIsLeftOutForSmallFilesAndWhenItHasNoCopy)
{
    service.files().put("small", 2, pattern(8_MiB - 1));
    service.files().put("big", 2, pattern(8_MiB));
    service.files().offerEdge("c1", edge, 9_MiB);
    wait(api->downloadWithProgress("small", target("small"), 2, {.attachmentSize = 8_MiB - 1, .conversation = "c1"}));
    EXPECT_EQ(service.server().logged("POST", "/v1/attachment-sessions").size(), 0);

    // Below the session's minimum: the service itself.
    wait(api->downloadWithProgress("big", target("big"), 2, {.attachmentSize = 8_MiB, .conversation = "c1"}));
    EXPECT_EQ(edge.server().log().size(), 0);

    // An edge without the file: the service itself again.
    service.files().offerEdge("c2", edge);
    edge.forget("big");
    QFile::remove(target("big"));
    wait(api->downloadWithProgress("big", target("big"), 2, {.attachmentSize = 8_MiB, .conversation = "c2"}));
    EXPECT_EQ(edge.server().log().size(), 1);
    EXPECT_EQ(readFile(target("big")), pattern(8_MiB));
}

TEST_F(EdgeDownload, AnEdgeOnlyFileWithoutAnEdgeIsUnavailable)
{
    service.files().put("far", 1, pattern(100));
    const auto error = failure<ApiException>(
        api->downloadWithProgress("far", target("far"), 1, {.conversation = "c9", .storedAtEdge = true}));
    EXPECT_EQ(error.status(), 503);
    EXPECT_EQ(error.code(), "edge_unavailable");
    EXPECT_EQ(service.server().logged("GET", "/v1/files/far/content").size(), 0);
    EXPECT_FALSE(QFileInfo::exists(target("far")));
}

TEST_F(EdgeDownload, AnEdgeThatRefusesItsTokenDropsTheSession)
{
    service.files().put("big", 2, pattern(8_MiB));
    service.files().offerEdge("c1", edge);
    const DownloadOptions options{.attachmentSize = 8_MiB, .conversation = "c1"};
    edge.server().route("GET", "/files/{file}/content",
                        [](const HttpRequest &) { return HttpResponse::error(401, "unauthorized", "令牌无效"); });
    EXPECT_EQ(failure<ApiException>(api->downloadWithProgress("big", target("big"), 2, options)).status(), 401);
    EXPECT_EQ(failure<ApiException>(api->downloadWithProgress("big", target("big"), 2, options)).status(), 401);
    EXPECT_EQ(service.server().logged("POST", "/v1/attachment-sessions").size(), 2);
}

} // namespace
} // namespace dravik::test
