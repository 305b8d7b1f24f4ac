/*
 * Checks a deadline that can be cancelled with a reason, first alone and then around downloads
 * that Qt's client makes from a local server. Faults set on the route make the server stall, pause
 * mid-body or close, while a clock moved by hand supplies the elapsed time, so no test sits out a
 * real limit. A transfer has two stages: sendDownload yields the reply, and consume then hands its
 * body over in chunks.
 */
#include "core/api/http_deadline.h"

#include "api_fixture.h"

#include "base/errors.h"

namespace dravik::test {
namespace {

TEST(HttpDeadline, KeepsTheFirstReasonAndAbortsOnce)
{
    HttpDeadline deadline(30s);
    int aborted = 0;
    QObject::connect(&deadline, &HttpDeadline::aborted, [&] { ++aborted; });
    EXPECT_NO_THROW(deadline.check());

    // The two reasons differ in type and text, so a second cancel that replaced the first would
    // show in the check below.
    deadline.cancel(Cancelled("下载已取消"));
    deadline.cancel(TimeoutError("later"));
    EXPECT_TRUE(deadline.isCancelled());
    EXPECT_EQ(aborted, 1);
    try {
        deadline.check();
        ADD_FAILURE() << "a cancelled deadline passed its check";
    } catch (const Cancelled &reason) {
        EXPECT_EQ(reason.message(), "下载已取消");
    }

    HttpDeadline timedOut(30s);
    // Without a reason given, cancel stands for a timeout.
    timedOut.cancel();
    EXPECT_THROW(timedOut.check(), TimeoutError);
}

class HttpDeadlineTransfer : public ApiFixture {
protected:
    HttpDeadlineTransfer()
    {
        client.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // The size matters to the test that halts mid-body: it waits for 32 KiB, half of these 64.
        answer("/v1/files/{id}/content", HttpResponse::bytes(QByteArray(64_KiB, 'd'), "application/octet-stream"));
    }

    QNetworkRequest download() const
    {
        QNetworkRequest request(api->uri(ApiPath("files/f1/content")));
        request.setSslConfiguration(api->tls());
        return request;
    }

    QNetworkAccessManager client;
};

TEST_F(HttpDeadlineTransfer, WaitsForTheAnswersHeadAtMostTheIdleLimit)
{
    server.faultRoute("*", "/v1/files/{id}/content", Fault::stall());
    const auto deadline = std::make_shared<HttpDeadline>(Api::kDownloadIdleLimit);

    const auto sent = deadline->sendDownload(&client, download());
    // The clock may move only once the request has reached the server; otherwise the limit could
    // pass before there is an answer to wait for.
    waitUntil([&] { return server.log().size() == 1; });
    clock.advance(Api::kDownloadIdleLimit);
    EXPECT_EQ(failure<TimeoutError>(sent).message(), "等待下载响应超时");
    EXPECT_THROW(deadline->check(), TimeoutError);
    // Timing out must also close the connection, or the stalled transfer would keep holding it.
    waitUntil([&] { return server.openConnections() == 0; });
}

TEST_F(HttpDeadlineTransfer, ACancelReasonIsReportedInPlaceOfTheAbortedTransfer)
{
    server.faultRoute("*", "/v1/files/{id}/content", Fault::stall());
    const auto deadline = std::make_shared<HttpDeadline>(Api::kDownloadIdleLimit);

    const auto sent = deadline->sendDownload(&client, download());
    waitUntil([&] { return server.log().size() == 1; });
    deadline->cancel(Cancelled("下载已取消"));
    EXPECT_EQ(failure<Cancelled>(sent).message(), "下载已取消");
}

TEST_F(HttpDeadlineTransfer, AGapInTheBodyOverTheIdleLimitFailsTheReading)
{
    server.faultRoute("*", "/v1/files/{id}/content", Fault::stallBody());
    const auto deadline = std::make_shared<HttpDeadline>(Api::kDownloadIdleLimit, HttpDeadline::IdleBody::Limited);

    QNetworkReply *reply = wait(deadline->sendDownload(&client, download()));
    const ReplyHandle handle(reply);
    qint64 received = 0;
    const auto reading = deadline->consume(reply, [&](const QByteArray &chunk) { received += chunk.size(); });
    waitUntil([&] { return received == 32_KiB; });
    // One millisecond short of the limit must leave the reading alive; the last one completes the
    // gap exactly and ends it.
    clock.advance(Api::kDownloadIdleLimit - 1ms);
    settle();
    EXPECT_FALSE(reading.done());
    clock.advance(1ms);
    failure<TimeoutError>(reading);
    EXPECT_TRUE(deadline->isCancelled());
    EXPECT_THROW(deadline->check(), TimeoutError);
}

TEST_F(HttpDeadlineTransfer, AFailingChunkHandlerEndsTheReadingWithItsError)
{
    const auto deadline = std::make_shared<HttpDeadline>(Api::kDownloadIdleLimit, HttpDeadline::IdleBody::Limited);

    QNetworkReply *reply = wait(deadline->sendDownload(&client, download()));
    const ReplyHandle handle(reply);
    const auto reading = deadline->consume(reply, [](const QByteArray &) { throw FileError("磁盘已满"); });
    EXPECT_EQ(failure<FileError>(reading).message(), "磁盘已满");
    // The handler's error ends the reading without cancelling the deadline.
    EXPECT_FALSE(deadline->isCancelled());
}

TEST_F(HttpDeadlineTransfer, AReadingWhoseClientIsGoneEndsAsCancelled)
{
    server.faultRoute("*", "/v1/files/{id}/content", Fault::stallBody());
    const auto deadline = std::make_shared<HttpDeadline>(Api::kDownloadIdleLimit, HttpDeadline::IdleBody::Limited);
    // A client of its own, because destroying a QNetworkAccessManager also deletes its replies,
    // here in the middle of the body.
    auto edge = std::make_unique<QNetworkAccessManager>();

    QNetworkReply *reply = wait(deadline->sendDownload(edge.get(), download()));
    const auto reading = deadline->consume(reply, [](const QByteArray &) {});
    edge.reset();
    failure<Cancelled>(reading);
    // Moves past the idle limit once the reply is gone, where a timer still tied to it would fire.
    clock.advance(Api::kDownloadIdleLimit);
}

// A server closes a kept-alive connection whenever it likes, so a read may go out on one that is closing. Qt sends it
// again on a fresh connection only while a connection has not been closed on it too often before.
TEST_F(HttpDeadlineTransfer, AReadThatIsClosedBeforeAnyAnswerIsSentOnceMoreEvenAfterEarlierCloses)
{
    for (const QByteArray method : {"GET", "HEAD"}) {
        SCOPED_TRACE(method.toStdString());
        QNetworkAccessManager transfers;
        const auto deadline = std::make_shared<HttpDeadline>(Api::kDownloadIdleLimit);
        // This fault stays on the route, so a resend is closed too and the error reaches the
        // caller.
        server.faultRoute("*", "/v1/files/{id}/content", Fault::refuse());
        const ReplyHandle refused(wait(deadline->sendDownload(&transfers, download(), method)));
        EXPECT_EQ(refused->error(), QNetworkReply::RemoteHostClosedError);

        server.clearFaults();
        // A single refusal: the first attempt uses it up, and the 200 can only come from a second
        // one.
        server.faultNext(Fault::refuse(), 1);
        const ReplyHandle answered(wait(deadline->sendDownload(&transfers, download(), method)));
        EXPECT_EQ(answered->error(), QNetworkReply::NoError);
        EXPECT_EQ(answered->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }
}

} // namespace
} // namespace dravik::test
