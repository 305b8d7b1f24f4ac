/*
 * Adapts Qt's web socket to the application's interface and reduces its overlapping end signals to
 * one. Disconnects and errors both pass through end, which lets only the first report out: closed
 * or failed. Closing from this side sets the same flag, so the owner hears nothing after its own
 * close.
 */
#include "platform/web_socket.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace dravik {
namespace {

class QtWebSocket final : public WebSocket {
public:
    QtWebSocket()
    {
        connect(&m_socket, &QWebSocket::connected, this, [this] {
            // Decides how a later disconnect is told: as closed after this point, as failed before
            // it.
            m_opened = true;
            emit opened();
        });
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &WebSocket::textReceived);
        connect(&m_socket, &QWebSocket::pong, this, [this] { emit pongReceived(); });
        // Qt ends a connection that never opened in either way; to the owner it failed.
        connect(&m_socket, &QWebSocket::disconnected, this, [this] {
            if (m_opened)
                end([this] { emit closed(); });
            else
                end([this, reason = failure()] { emit failed(reason); });
        });
        // Qt reports a refused upgrade, and some broken connections, with this alone.
        connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this] { end([this, reason = failure()] { emit failed(reason); }); });
    }

    ~QtWebSocket() override { close(); }

    void open(const WebSocketRequest &request) override
    {
        QNetworkRequest upgrade(request.url);
        for (const auto &[name, value] : request.headers)
            upgrade.setRawHeader(name, value);
        if (request.tls)
            m_socket.setSslConfiguration(*request.tls);
        m_socket.open(upgrade);
    }

    void sendText(const QString &text) override { m_socket.sendTextMessage(text); }
    void ping() override { m_socket.ping(); }

    void close() override
    {
        m_ended = true;
        // Cut before closing, so that signals raised by the close can't reach this object, which
        // may already be in its destructor.
        m_socket.disconnect(this);
        m_socket.close();
    }

private:
    QString failure() const
    {
        const auto reason = m_socket.errorString();
        return reason.isEmpty() ? QString("无法连接服务器") : reason;
    }

    template <class Report>
    void end(Report report)
    {
        // The flag is set before the report goes out, so a slot that closes the socket, or a
        // second signal, finds the end already told. An error followed by a disconnect gives one
        // failed and no closed.
        if (std::exchange(m_ended, true))
            return;
        report();
    }

    QWebSocket m_socket;
    bool m_opened = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<WebSocket> systemWebSocket()
{
    return std::make_unique<QtWebSocket>();
}

} // namespace dravik
