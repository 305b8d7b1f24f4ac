/*
 * Drives downloadWithProgress() to its different ends: complete, paused, cut off, silent, refused
 * or cancelled. A test stores content in the service, bends its answers with holdBackFrom(),
 * reshape() or a fault, and then compares the ranges asked for with the files on disk. Between
 * attempts the state lies beside the destination: .part holds the bytes and .part.json names the
 * content they belong to. The destination itself appears when a download has succeeded. Changes to
 * the service last beyond one download, so a test that goes on has to undo them first.
 */
#include "download_fixture.h"

namespace dravik::test {
namespace {

// Adds the one step that tests of a failed range share: retries are timed on the manual clock, so
// without it they would wait for ever.
class ResumableDownload : public DownloadFixture {
protected:
    // Waits until the retry of a failed range is timed, then lets its time pass.
    void runRangeRetry()
    {
        // The idle limit is timed on the same clock, so a pending wait counts just when it is no
        // longer than a retry step. Advancing before the retry is timed would have no effect on
        // it.
        waitUntil([&] {
            const auto waits = clock.pending();
            return !waits.isEmpty() && waits.first() <= Api::kRangeRetryStep;
        });
        clock.advance(Api::kRangeRetryStep);
    }
};

TEST_F(ResumableDownload, APausedDownloadSurvivesAnOfflineRetryAndResumesWhereItStopped)
{
    const QByteArray bytes = pattern(10_MiB);
    service.files().put("f1", 1, bytes);
    const QString destination = target("report.bin");
    const DownloadOptions options{.expectedDigest = sha256Hex(bytes)};

    // The first range of 4 MiB arrives whole and the second stops after 1 MiB, so the pause falls
    // inside a range.
    service.files().holdBackFrom(5_MiB);
    auto pause = std::make_shared<DownloadCancellation>();
    auto paused = options;
    paused.cancellation = pause;
    paused.onProgress = [&](qint64 received, std::optional<qint64> total) {
        EXPECT_EQ(total, 10_MiB);
        // Cancelling from within the progress callback is allowed, and the bytes just reported are
        // kept in the part.
        if (received == 5_MiB)
            pause->cancel();
    };
    EXPECT_EQ(failure<DownloadCancelled>(api->downloadWithProgress("f1", destination, 1, paused)).text(), "下载已取消");
    EXPECT_EQ(QFileInfo(destination + ".part").size(), 5_MiB);
    EXPECT_FALSE(QFileInfo::exists(destination));
    service.files().holdBackFrom(std::nullopt);

    // Without a network the probe fails, and so does the whole-file transfer that follows it: the part stays.
    service.server().faultRoute("*", "/v1/files/{file}/content", Fault::refuse());
    failure<TransportError>(api->downloadWithProgress("f1", destination, 1, options));
    EXPECT_EQ(QFileInfo(destination + ".part").size(), 5_MiB);
    EXPECT_TRUE(QFileInfo::exists(destination + ".part.json"));

    // The log is emptied too, so that what is compared below comes from the resumed download
    // alone.
    service.server().clearFaults();
    service.server().clearLog();
    QList<qint64> reported;
    auto online = options;
    online.onProgress = [&](qint64 received, std::optional<qint64>) { reported.append(received); };
    wait(api->downloadWithProgress("f1", destination, 1, online));

    // It resumes at 5 MiB = 5242880, not at the start of the broken range. A full 4 MiB runs to
    // 9437183, and the last 1 MiB to 10485759.
    EXPECT_EQ(rangesAsked("f1"), QList<QByteArray>({"bytes=5242880-9437183", "bytes=9437184-10485759"}));
    // The bytes kept from before count as received, so progress starts at 5 MiB and doesn't fall
    // back to 0.
    EXPECT_EQ(reported.first(), 5_MiB);
    EXPECT_EQ(reported.last(), 10_MiB);
    EXPECT_EQ(readFile(destination), bytes);
    EXPECT_EQ(leftovers(destination), QStringList());
}

TEST_F(ResumableDownload, RangesCarryTheEtagAndTheResumeRecordNamesWhatThePartHolds)
{
    const QByteArray bytes = pattern(5_MiB);
    service.files().put("f1", 3, bytes);
    const QString destination = target("a.bin");
    service.files().holdBackFrom(1_MiB);
    auto pause = std::make_shared<DownloadCancellation>();
    const DownloadOptions paused{.cancellation = pause, .onProgress = [&](qint64 received, auto) {
                                     if (received == 1_MiB)
                                         pause->cancel();
                                 }};
    failure<DownloadCancelled>(api->downloadWithProgress("f1", destination, 3, paused));

    const QByteArray etag = service.files().etagOf("f1", 3);
    // sliced(1, 64) takes the 64 characters between the etag's quotes, which JSON then needs
    // escaped. The length is that of the whole file, 5 MiB, although the part holds 1 MiB.
    EXPECT_EQ(readFile(destination + ".part.json"), "{\"url\":\"" + service.address().toUtf8() +
                                                        "/v1/files/f1/content?version=3\",\"etag\":\"\\\"" +
                                                        etag.sliced(1, 64) + "\\\"\",\"length\":5242880}");
    const auto asked = service.server().logged("GET", "/v1/files/f1/content");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].header("range"), "bytes=0-4194303");
    // If-Range ties the range to this etag: a service whose file has changed answers with the
    // whole file instead of bytes that don't fit the part.
    EXPECT_EQ(asked[0].header("if-range"), etag);
    EXPECT_EQ(asked[0].bearer(), token);

    // Another version under the same destination starts over.
    service.files().holdBackFrom(std::nullopt);
    service.files().put("f1", 4, pattern(100));
    service.server().clearLog();
    // The record names version 3 in its url and another etag, so the 1 MiB held is dropped and the
    // 100 new bytes are asked for from 0.
    wait(api->downloadWithProgress("f1", destination, 4));
    EXPECT_EQ(rangesAsked("f1"), QList<QByteArray>({"bytes=0-99"}));
    EXPECT_EQ(readFile(destination), pattern(100));
}

TEST_F(ResumableDownload, AWholeAnswerToARangeRewritesThePartFromItsFirstByte)
{
    const QByteArray bytes = pattern(2_MiB);
    service.files().put("f1", 1, bytes);
    const QString destination = target("whole-answer.bin");
    service.files().holdBackFrom(1_MiB);
    auto pause = std::make_shared<DownloadCancellation>();
    failure<DownloadCancelled>(api->downloadWithProgress(
        "f1", destination, 1, {.cancellation = pause, .onProgress = [&](qint64 received, auto) {
                                   if (received == 1_MiB)
                                       pause->cancel();
                               }}));

    service.files().holdBackFrom(std::nullopt);
    service.files().reshape([&](const HttpRequest &request, HttpResponse &response) {
        // HEAD stays truthful, so the download still believes in ranges and asks for the second
        // half.
        if (request.method != "GET")
            return;
        response.status = 200;
        response.body = bytes;
        // Content-Range doesn't belong to a 200, and the old Content-Length counts the 1 MiB asked
        // for, not the 2 MiB now in the body.
        response.headers.removeIf(
            [](const auto &field) { return field.first == "Content-Range" || field.first == "Content-Length"; });
    });
    service.server().clearLog();
    wait(api->downloadWithProgress("f1", destination, 1));
    // One request is enough, as its whole answer is used. Added after the 1 MiB already held it
    // would make 3 MiB, so the part has to be rewritten.
    EXPECT_EQ(rangesAsked("f1"), QList<QByteArray>({"bytes=1048576-2097151"}));
    EXPECT_EQ(readFile(destination), bytes);
}

TEST_F(ResumableDownload, ARangeCutOffIsRetriedFromTheBytesAlreadyWritten)
{
    const QByteArray bytes = pattern(4_MiB);
    service.files().put("f1", 1, bytes);
    // Two faults, because HEAD uses up the first and the first range the second.
    service.server().faultNext(Fault::cutBody(), 2);
    const QString destination = target("cut.bin");
    // Not waited for yet: the retry depends on the clock, which the test has to move while the
    // download runs.
    const auto download = api->downloadWithProgress("f1", destination, 1);

    // HEAD is cut too (it has no body, so it passes); the first range arrives half.
    runRangeRetry();
    wait(download);
    // The retry starts where the part ended: at most the half that was sent, less what the cut lost in transit.
    const auto ranges = rangesAsked("f1");
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0], "bytes=0-4194303");
    // "bytes=" is 6 characters long. In "bytes=2097152-4194303" the dash is at 13, so 13 - 6 = 7
    // digits are read.
    const auto resumedAt = ranges[1].sliced(6, ranges[1].indexOf('-') - 6).toLongLong();
    EXPECT_GT(resumedAt, 0);
    EXPECT_LE(resumedAt, 2_MiB);
    EXPECT_EQ(ranges[1], "bytes=" + QByteArray::number(resumedAt) + "-4194303");
    EXPECT_EQ(readFile(destination), bytes);
}

TEST_F(ResumableDownload, ARangeThatFallsSilentIsRetriedAfterTheIdleLimit)
{
    const QByteArray bytes = pattern(3_MiB);
    service.files().put("f1", 1, bytes);
    const QString destination = target("silent.bin");
    service.server().faultRoute("GET", "/v1/files/{file}/content", Fault::stallBody());
    // The part's size on disk lags behind its buffered writes: the progress says what was handled.
    qint64 handled = 0;
    const auto download = api->downloadWithProgress("f1", destination, 1,
                                                    {.onProgress = [&](qint64 received, auto) { handled = received; }});
    // 1536 KiB is half of the 3 MiB, the point at which the body falls silent. Moving the clock
    // sooner would end the range with fewer bytes handled.
    waitUntil([&] { return handled == 1536_KiB; });

    // The fault goes before the clock moves, or the retry would fall silent as well.
    service.server().clearFaults();
    // Two waits follow each other: the idle limit gives up the silent range, and then the retry
    // has a time of its own.
    clock.advance(Api::kDownloadIdleLimit);
    runRangeRetry();
    wait(download);
    // The second range starts at 1536 × 1024 = 1572864, the first byte not yet handled.
    EXPECT_EQ(rangesAsked("f1"), QList<QByteArray>({"bytes=0-3145727", "bytes=1572864-3145727"}));
    EXPECT_EQ(readFile(destination), bytes);
}

TEST_F(ResumableDownload, WithoutStrongEtagOrRangesTheFileComesWholeAndThePartGoes)
{
    const QByteArray bytes = pattern(1_MiB);
    service.files().put("f1", 1, bytes);
    const QString destination = target("whole.bin");
    makeFolder(QFileInfo(destination).absolutePath());
    // A part whose record names nothing can't be resumed, and it must not be left behind once the
    // whole file has come.
    writeFile(destination + ".part", "stale");
    writeFile(destination + ".part.json", "{}");

    // The prefix W/ makes the etag weak. A weak etag doesn't promise equal bytes, so pieces can't
    // be joined on the strength of it.
    service.files().reshape([](const HttpRequest &, HttpResponse &response) {
        for (auto &[name, value] : response.headers) {
            if (name == "ETag")
                value = "W/" + value;
        }
    });
    wait(api->downloadWithProgress("f1", destination, 1, {.expectedDigest = sha256Hex(bytes)}));
    // "whole" stands for a request without a range.
    EXPECT_EQ(rangesAsked("f1"), QList<QByteArray>({"whole"}));
    EXPECT_EQ(readFile(destination), bytes);
    EXPECT_EQ(leftovers(destination), QStringList());

    // The etag is strong again, so the missing support for ranges is the one reason left.
    service.files().reshape(nullptr);
    service.files().setRangesServed(false);
    service.server().clearLog();
    wait(api->downloadWithProgress("f1", destination, 1));
    EXPECT_EQ(rangesAsked("f1"), QList<QByteArray>({"whole"}));
    EXPECT_EQ(readFile(destination), bytes);
}

TEST_F(ResumableDownload, AWrongAnswerGivesItsErrorAndLeavesNothingAtTheDestination)
{
    const QByteArray bytes = pattern(6_MiB);
    // Falsifies one header of the GET answers, or just removes it when the value is empty. HEAD
    // stays truthful, so the download starts with the right etag and length and meets the lie in
    // the range itself. Both arguments are captured by value, as the returned lambda outlives the
    // call.
    const auto lie = [](QByteArray header, QByteArray value) {
        return [header, value](const HttpRequest &request, HttpResponse &response) {
            if (request.method == "GET")
                response.headers.removeIf([&](const auto &field) { return field.first == header; });
            if (request.method == "GET" && !value.isEmpty())
                response.withHeader(header, value);
        };
    };
    // One way to go wrong: what the caller asks for, how the answer is bent, whether ranges are
    // served, and the sentence expected.
    struct Case {
        const char *name;
        DownloadOptions options;
        standin::StoredFiles::Reshape reshape;
        bool ranges = true;
        QString text;
    };
    // The stored file is the same 6 MiB in each case. "bytes 1-4194304" has the right length of 4
    // MiB but starts one byte late, so comparing lengths would not catch it. The two cases of a
    // caller's length are off by one byte, once above with ranges and once below with a whole
    // transfer.
    const QList<Case> cases{
        {"digest", {.expectedDigest = sha256Hex("another file")}, nullptr, true, "文件校验失败，请重新下载"},
        {"range", {}, lie("Content-Range", "bytes 1-4194304/6291456"), true, "附件版本或分段范围不匹配，请重试"},
        {"range etag", {}, lie("ETag", "\"other\""), true, "附件版本或分段范围不匹配，请重试"},
        {"version changed",
         {},
         [](const HttpRequest &request, HttpResponse &response) {
             if (request.method != "GET")
                 return;
             // A 200 without an etag can't be tied to the version that was probed, so its bytes
             // must not be used.
             response.status = 200;
             response.headers.removeIf([](const auto &field) { return field.first == "ETag"; });
         },
         true,
         "附件版本或分段范围不匹配，请重试"},
        // The strong etag names the content's digest, which holds when the caller knows none.
        {"etag digest",
         {},
         [](const HttpRequest &request, HttpResponse &response) {
             // One flipped bit leaves length and headers right, so the digest is all that can
             // reveal it.
             if (request.method == "GET" && !response.body.isEmpty())
                 response.body[0] = char(response.body[0] ^ 1);
         },
         true,
         "文件校验失败，请重新下载"},
        {"caller's length", {.attachmentSize = 6_MiB + 1}, nullptr, true, "附件大小不匹配"},
        {"whole length", {.attachmentSize = 6_MiB - 1}, nullptr, false, "附件大小不匹配"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        service.files().put("f1", 1, bytes);
        service.files().setRangesServed(testCase.ranges);
        service.files().reshape(testCase.reshape);
        // Each case has its own destination, so a part left by one could not be resumed by the
        // next.
        const QString destination = target(QString("%1.bin").arg(testCase.name));
        EXPECT_EQ(failure<FormatError>(api->downloadWithProgress("f1", destination, 1, testCase.options)).message(),
                  testCase.text);
        EXPECT_FALSE(QFileInfo::exists(destination));
        // Two kinds of remains are looked for: those named after the destination, such as .part,
        // and the .download- folder of a whole-file transfer.
        EXPECT_EQ(leftovers(destination).filter(QFileInfo(destination).fileName()), QStringList());
        EXPECT_EQ(leftovers(destination).filter(".download-"), QStringList());
    }
}

TEST_F(ResumableDownload, OneDestinationTakesOneDownloadAtATime)
{
    service.files().put("f1", 1, pattern(2_MiB));
    service.files().holdBackFrom(1_MiB);
    const QString destination = target("same.bin");
    auto first = std::make_shared<DownloadCancellation>();
    const auto running = api->downloadWithProgress("f1", destination, 1, {.cancellation = first});
    // Once its range has been asked for, the first download surely holds the destination.
    waitUntil([&] { return service.server().logged("GET", "/v1/files/f1/content").size() == 1; });

    // The same place written another way, through ".." and in capitals. The check has to see
    // through both, or two downloads would write to one part.
    const QString other = QFileInfo(destination).absolutePath() + "/../downloads/SAME.bin";
    EXPECT_EQ(failure<StateError>(api->downloadWithProgress("f1", other, 1)).message(), "此附件正在下载到同一位置");
    // The end of the first download, even by cancelling, frees the destination for the next.
    first->cancel();
    failure<DownloadCancelled>(running);

    service.files().holdBackFrom(std::nullopt);
    wait(api->downloadWithProgress("f1", destination, 1));
    EXPECT_EQ(readFile(destination), pattern(2_MiB));
}

TEST_F(ResumableDownload, ASignOutBetweenRangesEndsTheDownloadAndKeepsThePart)
{
    service.files().put("f1", 1, pattern(6_MiB));
    const QString destination = target("switched.bin");
    // The token changes just as the first 4 MiB are complete, with 2 MiB still to come.
    const DownloadOptions options{.onProgress = [&](qint64 received, auto) {
        if (received == Api::kRangeBytes)
            api->setToken("another session");
    }};
    failure<DownloadCancelled>(api->downloadWithProgress("f1", destination, 1, options));
    // No second range goes out under the other session. The end is a cancellation, so the part
    // stays for later.
    EXPECT_EQ(rangesAsked("f1").size(), 1);
    EXPECT_EQ(QFileInfo(destination + ".part").size(), Api::kRangeBytes);
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(ResumableDownload, ACancelledOrUnreadableDownloadAsksForNoContent)
{
    service.files().put("f1", 1, pattern(10));
    auto cancelled = std::make_shared<DownloadCancellation>();
    cancelled->cancel();
    failure<DownloadCancelled>(api->downloadWithProgress("f1", target("x"), 1, {.cancellation = cancelled}));
    // Cancelled before the start means no request at all, not even HEAD.
    EXPECT_EQ(service.server().log().size(), 0);

    // The 404 is already known from HEAD, so the content is never asked for and the error still
    // carries the status.
    const auto refused = failure<ApiException>(api->downloadWithProgress("missing", target("y"), 1));
    EXPECT_EQ(refused.status(), 404);
    EXPECT_EQ(refused.message(), "无法读取附件");
    EXPECT_EQ(service.server().logged("GET", "/v1/files/missing/content").size(), 0);
}

} // namespace
} // namespace dravik::test
