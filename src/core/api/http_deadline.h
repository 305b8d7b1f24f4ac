// One call's abort-and-time-out state, for the service client's own files only.
//
// Every request of the call is tied to it, so cancelling it aborts their connections; every later step checks it
// and fails with the reason given first. Whole-call limits are kept by Api; the limit here bounds the wait for an
// answer's head and, when asked for, each gap in its body.
#pragma once

#include "base/clock.h"
#include "base/task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <functional>

namespace dravik {

class HttpDeadline : public QObject {
    Q_OBJECT

public:
    // With Limited, body reading fails when the gap between two chunks, or before the first, passes the limit.
    enum class IdleBody { Unlimited, Limited };

    using ChunkHandler = std::function<void(const QByteArray &chunk)>;

    explicit HttpDeadline(Duration idleTimeout, IdleBody idleBody = IdleBody::Unlimited);
    ~HttpDeadline() override;

    Duration idleTimeout() const { return m_idleTimeout; }
    bool isCancelled() const { return m_cancelled; }

    // Aborts the call. The first reason is kept; none means the call ran out of time.
    void cancel(std::exception_ptr reason = nullptr);
    template <std::derived_from<std::exception> E>
    void cancel(E reason)
    {
        cancel(std::make_exception_ptr(std::move(reason)));
    }

    // Fails with the reason the call was cancelled for, or with a TimeoutError when none was given.
    void check() const;

    // Cancelling aborts the reply from now on.
    void watch(QNetworkReply *reply);

    // Hands the body's chunks to the handler as they arrive, until the reply has finished. A failure of the handler
    // aborts the reply and ends the reading with that failure.
    Task<> consume(QNetworkReply *reply, ChunkHandler handler);

    // Sends a GET or HEAD and waits for its answer's head, for at most the idle limit; a transport failure is left
    // in the reply. One whose connection closed before any answer is sent once more. The reply belongs to the caller.
    Task<QNetworkReply *> sendDownload(QNetworkAccessManager *client, QNetworkRequest request,
                                       QByteArray method = "GET");

signals:
    void aborted();

private:
    Task<QNetworkReply *> sendOnce(QNetworkAccessManager *client, QNetworkRequest request, QByteArray method);

    Duration m_idleTimeout;
    IdleBody m_idleBody;
    bool m_cancelled = false;
    std::exception_ptr m_reason;
    std::function<void()> m_cancelHook;
};

// Deletes a reply later, unless its manager has taken it with it already.
class ReplyHandle {
public:
    explicit ReplyHandle(QNetworkReply *reply);
    ~ReplyHandle();
    Q_DISABLE_COPY_MOVE(ReplyHandle)

    QNetworkReply *get() const { return m_reply; }
    QNetworkReply *operator->() const { return m_reply; }

private:
    QPointer<QNetworkReply> m_reply;
};

} // namespace dravik
