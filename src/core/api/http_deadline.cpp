#include "core/api/http_deadline.h"

#include "base/async.h"
#include "base/errors.h"
#include "base/units.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace dravik {
namespace {

const char *const kHeadTimeoutText = "等待下载响应超时";
// What a download holds in memory at most before its reader takes it.
constexpr qint64 kDownloadReadBufferBytes = 1_MiB;
// How often a GET or HEAD whose connection closed before any answer is sent once more.
constexpr int kUnansweredReadResends = 2;
const char *const kIdleBodyText = "数据传输中断超时，请稍后重试";

bool isTimeout(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

HttpDeadline::HttpDeadline(Duration idleTimeout, IdleBody idleBody)
    : m_idleTimeout(idleTimeout)
    , m_idleBody(idleBody)
{
}

HttpDeadline::~HttpDeadline() = default;

void HttpDeadline::cancel(std::exception_ptr reason)
{
    if (!m_reason)
        m_reason = std::move(reason);
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit aborted();
    if (const auto hook = std::exchange(m_cancelHook, nullptr))
        hook();
}

void HttpDeadline::check() const
{
    if (!m_cancelled)
        return;
    if (m_reason)
        std::rethrow_exception(m_reason);
    throw TimeoutError();
}

void HttpDeadline::watch(QNetworkReply *reply)
{
    connect(this, &HttpDeadline::aborted, reply, &QNetworkReply::abort);
    if (m_cancelled)
        reply->abort();
}

Task<> HttpDeadline::consume(QNetworkReply *reply, ChunkHandler handler)
{
    // The reply's manager may go first, taking the reply with it.
    const QPointer<QNetworkReply> live(reply);
    const Completer<> ended;
    std::exception_ptr failure;
    Timer idle;
    const QObject listener;

    const auto fail = [&](std::exception_ptr error) {
        if (!failure)
            failure = std::move(error);
        ended.complete();
        if (live)
            live->abort();
    };
    const auto restartIdle = [&] {
        if (m_idleBody == IdleBody::Limited)
            idle.start(m_idleTimeout, [&] { fail(std::make_exception_ptr(TimeoutError(kIdleBodyText))); });
    };
    const auto readChunk = [&] {
        if (failure || !live || !live->isOpen())
            return;
        const QByteArray chunk = live->readAll();
        if (chunk.isEmpty())
            return;
        restartIdle();
        try {
            check();
            handler(chunk);
        } catch (const std::exception &) {
            fail(std::current_exception());
        }
    };

    connect(reply, &QIODevice::readyRead, &listener, readChunk);
    connect(reply, &QNetworkReply::finished, &listener, [&] { ended.complete(); });
    connect(reply, &QObject::destroyed, &listener, [&] { ended.complete(); });
    m_cancelHook = [&] { ended.complete(); };
    const auto leave = finally(this, [this] { m_cancelHook = nullptr; });

    check();
    restartIdle();
    readChunk();
    if (!reply->isFinished() && !failure)
        co_await ended.task();
    readChunk();

    if (failure) {
        if (isTimeout(failure))
            cancel(failure);
        std::rethrow_exception(failure);
    }
    check();
    if (!live)
        throw Cancelled("请求已中止");
}

Task<QNetworkReply *> HttpDeadline::sendDownload(QNetworkAccessManager *client, QNetworkRequest request,
                                                 QByteArray method)
{
    // A server may close a kept-alive connection just as a request goes out on it. Qt sends a read again then, but
    // only while its connection has a few such closes to spare, and may send it on that same closing connection: a
    // GET or HEAD that got no answer is safe to send again, and each try leaves one closed connection behind.
    for (int resent = 0;; ++resent) {
        QNetworkReply *reply = co_await sendOnce(client, request, method);
        const bool unanswered = reply->isFinished() && reply->error() == QNetworkReply::RemoteHostClosedError &&
                                !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!unanswered || resent >= kUnansweredReadResends)
            co_return reply;
        reply->deleteLater();
    }
}

Task<QNetworkReply *> HttpDeadline::sendOnce(QNetworkAccessManager *client, QNetworkRequest request, QByteArray method)
{
    check();
    // Qt offers compression even with a range, and then drops the length.
    request.setRawHeader("Accept-Encoding", "identity");
    // A custom "HEAD" never finishes: it has a call of its own.
    auto *reply = method == "HEAD" ? client->head(request) : client->get(request);
    const QPointer<QNetworkReply> live(reply);
    reply->setReadBufferSize(kDownloadReadBufferBytes);
    watch(reply);
    const Completer<> head;
    Timer limit;
    const QObject listener;
    connect(reply, &QNetworkReply::metaDataChanged, &listener, [&] { head.complete(); });
    connect(reply, &QNetworkReply::finished, &listener, [&] { head.complete(); });
    connect(reply, &QObject::destroyed, &listener, [&] { head.complete(); });
    limit.start(m_idleTimeout, [&, self = QPointer(this)] {
        if (self)
            cancel(TimeoutError(kHeadTimeoutText));
        head.complete();
    });
    co_await head.task();
    // A reason given to cancel, such as the user's, is reported in place of the transport's error.
    if (m_cancelled || !live) {
        if (live)
            live->deleteLater();
        check();
        throw Cancelled("请求已中止");
    }
    co_return reply;
}

ReplyHandle::ReplyHandle(QNetworkReply *reply)
    : m_reply(reply)
{
}

ReplyHandle::~ReplyHandle()
{
    if (m_reply)
        m_reply->deleteLater();
}

} // namespace dravik
