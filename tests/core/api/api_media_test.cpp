/*
 * Drives the upload, avatar, preview and message-page calls of Api against the fixture's server
 * and checks both what went over the wire and what the caller got back. A test registers an answer
 * for a route, starts a call, ends it with wait or failure, and then reads the server's log. Time
 * limits are tested by moving the fixture's clock by hand, so the requests must be under way
 * before the clock moves.
 */
#include "api_fixture.h"

#include "base/errors.h"
#include "base/units.h"

namespace dravik::test {
namespace {

class ApiMedia : public ApiFixture {
protected:
    // gtest builds a new fixture object for each test, so every test here starts with this token,
    // which the bearer checks look for.
    ApiMedia() { api->setToken("secret"); }
};

TEST_F(ApiMedia, UploadsStreamTheFileAsAMultipartPartWithTheGivenFields)
{
    answer("/v1/files", HttpResponse::json({{"id", "f1"}}));
    // The tail resembles a multipart delimiter, so a body cut or trimmed at such a line would
    // differ from these 300,009 bytes.
    const QByteArray content = QByteArray(300'000, 'v') + "\r\n--end\r\n";
    // The quotes in the name would end the quoted file name in the part's header early, which is
    // why they must arrive as %22.
    const QString file = makeFile("voice \"clip\".m4a", content);

    const UploadFields fields{.fileId = "f0", .mediaKind = "image", .parent = "folder-1", .uploadRequestId = "r1"};
    EXPECT_EQ(wait(api->upload(file, "c1", fields)), QJsonObject({{"id", "f1"}}));
    // Without a conversation or fields the form shrinks to the file part alone; absent values are
    // left out, not sent empty.
    wait(api->upload(file, std::nullopt));

    const auto uploads = server.logged("POST", "/v1/files");
    ASSERT_EQ(uploads.size(), 2);
    const HttpRequest &full = uploads[0];
    EXPECT_EQ(full.bearer(), "secret");
    // The length is announced up front and covers the whole form, delimiters included, not just
    // the file.
    EXPECT_EQ(full.header("content-length"), QByteArray::number(full.body.size()));
    EXPECT_TRUE(full.header("content-type")->startsWith("multipart/form-data; boundary="));
    const auto parts = full.formParts();
    QStringList names;
    for (const auto &part : parts)
        names.append(part.name);
    // The order is fixed and the file comes last. It does not follow the order of the initializer
    // above, where fileId precedes parent.
    EXPECT_EQ(names,
              QStringList({"conversation_id", "parent_id", "file_id", "media_kind", "upload_request_id", "file"}));
    EXPECT_EQ(parts[0].body, "c1");
    EXPECT_EQ(parts[1].body, "folder-1");
    EXPECT_EQ(parts[5].fileName, "voice %22clip%22.m4a");
    EXPECT_EQ(parts[5].contentType, "application/octet-stream");
    EXPECT_EQ(parts[5].body, content);

    const auto bare = uploads[1].formParts();
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].name, "file");
}

TEST_F(ApiMedia, AnUploadWhoseAnswerIsLostIsNotSentAgain)
{
    answer("/v1/files", HttpResponse::json({{"id", "f1"}}));
    server.faultRoute("POST", "/v1/files", Fault::commitThenDrop());

    // The server has handled the upload but its answer is lost, so the client cannot tell whether
    // the file was stored. Sending it again could store it twice, so the loss is reported to the
    // caller.
    failure<TransportError>(api->upload(makeFile("a.bin", "abc"), "c1"));
    // Gives a repeated request the chance to show up before the log is counted.
    settle();
    EXPECT_EQ(server.log().size(), 1);
}

TEST_F(ApiMedia, AnUploadMayTakeTwoHoursButNoLonger)
{
    answer("/v1/files", HttpResponse::json({{"id", "f1"}}));
    server.faultRoute("POST", "/v1/files", Fault::stall());

    const auto upload = api->upload(makeFile("a.bin", "abc"), "c1");
    waitUntil([&] { return server.log().size() == 1; });
    // If the standard limit applied to uploads, this first step would already end the call. The
    // second brings the total to 1 ms short of the upload limit, so the last millisecond has to be
    // the one that ends it.
    clock.advance(Api::kStandardLimit);
    clock.advance(Api::kUploadLimit - Api::kStandardLimit - 1ms);
    settle();
    EXPECT_FALSE(upload.done());
    clock.advance(1ms);
    EXPECT_EQ(failure<TimeoutError>(upload).message(), "请求超时，请稍后重试");
}

TEST_F(ApiMedia, AnUploadOfAMissingFileFailsBeforeAnythingIsSent)
{
    // makeFile returns the path of a real file; the added suffix turns it into the path of one
    // that does not exist.
    failure<FileError>(api->upload(makeFile("a.bin", "") + ".gone", "c1"));
    failure<FileError>(api->uploadAvatar(makeFile("b.png", "") + ".gone"));
    EXPECT_TRUE(server.log().isEmpty());
}

TEST_F(ApiMedia, AnAvatarUploadIsAtMostTwoMebibytes)
{
    answer("/v1/me/avatar", HttpResponse::json({{"avatar_version", 2}}));

    EXPECT_EQ(wait(api->uploadAvatar(makeFile("me.png", QByteArray(2_MiB, 'p')))),
              QJsonObject({{"avatar_version", 2}}));
    // One byte over the limit is refused on the client's side: onlyRequest below finds just the
    // first upload.
    EXPECT_EQ(failure<FormatError>(api->uploadAvatar(makeFile("big.png", QByteArray(2_MiB + 1, 'p')))).message(),
              "头像文件不能超过 2 MB");
    const HttpRequest sent = onlyRequest();
    EXPECT_EQ(sent.formParts().value(0).name, "file");
    EXPECT_EQ(sent.formParts().value(0).body.size(), 2_MiB);
}

TEST_F(ApiMedia, APreviewIsAJpegOfAtMostTwoMebibytes)
{
    // Registers the answer anew for each call, so one route can serve every type and size. The
    // task is returned unawaited, and the caller picks wait or failure.
    const auto preview = [&](const QByteArray &type, qint64 size) {
        answer("/v1/files/{id}/preview", HttpResponse::bytes(QByteArray(size, 'j'), type));
        return api->mediaPreview("f/1", 3);
    };

    EXPECT_EQ(wait(preview("image/jpeg", 2_MiB)).size(), 2_MiB);
    // Parameters after the semicolon do not count, but the type itself must match exactly: upper
    // case and image/jpg are refused below.
    EXPECT_EQ(wait(preview("image/jpeg;quality=high", 10)).size(), 10);
    EXPECT_EQ(failure<FormatError>(preview("image/jpeg", 2_MiB + 1)).message(), "预览文件过大");
    for (const QByteArray &type : {QByteArray("IMAGE/JPEG"), QByteArray("image/png"), QByteArray("image/jpg")})
        EXPECT_EQ(failure<FormatError>(preview(type, 10)).message(), "预览格式无效") << type.toStdString();
    EXPECT_EQ(failure<FormatError>(preview("", 10)).message(), "预览格式无效");

    const HttpRequest first = server.log().first();
    EXPECT_EQ(first.rawPath, "/v1/files/f%2F1/preview");
    EXPECT_EQ(first.rawQuery, "version=3");
    EXPECT_EQ(first.bearer(), "secret");
    EXPECT_FALSE(first.header("content-type"));

    // An error status is handled before the type check, so the caller sees the service's own
    // message and not the one about a wrong format.
    answer("/v1/files/{id}/preview", HttpResponse::error(404, "not_found", "文件不存在"));
    EXPECT_EQ(failure<ApiException>(api->mediaPreview("f1", 1)).message(), "文件不存在");
}

TEST_F(ApiMedia, AnAvatarIsAPngOrJpegOfAtMostTwoMebibytes)
{
    const auto avatar = [&](const QByteArray &type, qint64 size) {
        answer("/v1/members/{id}/avatar", HttpResponse::bytes(QByteArray(size, 'a'), type));
        return api->avatar("m 1", "v7");
    };

    EXPECT_EQ(wait(avatar("image/png", 2_MiB)).size(), 2_MiB);
    EXPECT_EQ(wait(avatar("image/jpeg", 5)).size(), 5);
    EXPECT_EQ(failure<FormatError>(avatar("image/png", 2_MiB + 1)).message(), "头像文件过大");
    // Being an image is not enough: PNG and JPEG are accepted, GIF is not.
    EXPECT_EQ(failure<FormatError>(avatar("image/gif", 5)).message(), "头像格式无效");
    EXPECT_EQ(server.log().first().rawPath, "/v1/members/m%201/avatar");
    EXPECT_EQ(server.log().first().rawQuery, "v=v7");
}

TEST_F(ApiMedia, MessagePagesSendOnlyTheParametersAskedFor)
{
    answer("/v1/conversations/{id}/messages",
           HttpResponse::jsonText(R"({"items":[{"seq":4},{"seq":5}],"has_more":true})"));

    const MessagePage page = wait(api->messagePage("c/1"));
    EXPECT_TRUE(page.hasMore);
    EXPECT_EQ(page.items, QList<QJsonObject>({{{"seq", 4}}, {{"seq", 5}}}));
    // backwards = false is the same as not asking, so it adds no parameter, whereas limit=20 is
    // sent even when nothing is asked for.
    wait(api->messagePage("c1", {.afterSeq = 3, .beforeSeq = 9, .backwards = false}));
    wait(api->messagePage("c1", {.afterSeq = std::nullopt, .beforeSeq = std::nullopt, .backwards = true}));

    const auto &log = server.log();
    EXPECT_EQ(log[0].rawPath, "/v1/conversations/c%2F1/messages");
    EXPECT_EQ(log[0].rawQuery, "limit=20");
    EXPECT_EQ(log[1].rawQuery, "limit=20&after_seq=3&before_seq=9");
    EXPECT_EQ(log[2].rawQuery, "limit=20&backwards=true");

    // The string "true" is not a JSON boolean and reads as false, and a missing items list reads
    // as an empty page; neither makes the call fail.
    answer("/v1/conversations/{id}/messages", HttpResponse::jsonText(R"({"has_more":"true"})"));
    const MessagePage text = wait(api->messagePage("c1"));
    EXPECT_FALSE(text.hasMore);
    EXPECT_TRUE(text.items.isEmpty());
}

} // namespace
} // namespace dravik::test
