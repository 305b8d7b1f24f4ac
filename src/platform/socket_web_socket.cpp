/*
 * A WebSocket client written directly on QSslSocket. Once connected, it sends an HTTP upgrade
 * request and checks the reply; from then on incoming bytes gather in one buffer, from which whole
 * frames are taken and turned into signals. The socket's events and the protocol checks end in
 * fail() or end(), where m_ended lets just one final report out.
 */
#include "platform/socket_web_socket.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QtEndian>

namespace dravik {
namespace {

// The protocol fixes this value: both sides append it to the request's key before hashing, so
// changing it makes every upgrade fail.
constexpr char kAcceptSuffix[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr qsizetype kResponseHeadLimit = 64 * 1024;
const QString kCannotConnect = "无法连接服务器";

enum Opcode : quint8 { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

class FrameWebSocket final : public WebSocket {
public:
    FrameWebSocket()
    {
        connect(&m_socket, &QSslSocket::readyRead, this, [this] { receive(); });
        // The same event means a failed connection before the upgrade and a closed one after it.
        connect(&m_socket, &QSslSocket::disconnected, this, [this] {
            if (m_opened)
                end([this] { emit closed(); });
            else
                fail(kCannotConnect);
        });
        // When the server hangs up, disconnected follows this error; m_ended keeps that from being
        // reported twice.
        connect(&m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (m_opened && error == QAbstractSocket::RemoteHostClosedError)
                end([this] { emit closed(); });
            else
                fail(m_socket.errorString());
        });
    }

    ~FrameWebSocket() override { close(); }

    void open(const WebSocketRequest &request) override
    {
        // Kept because sendUpgrade() needs it later, when the connection stands.
        m_request = request;
        const bool secure = request.url.scheme() == "wss";
        const auto port = quint16(request.url.port(secure ? 443 : 80));
        if (secure) {
            if (request.tls)
                m_socket.setSslConfiguration(*request.tls);
            // The upgrade waits for encrypted, not connected, so that no header leaves before the
            // TLS handshake is done.
            connect(&m_socket, &QSslSocket::encrypted, this, [this] { sendUpgrade(); });
            m_socket.connectToHostEncrypted(request.url.host(), port);
        } else {
            connect(&m_socket, &QSslSocket::connected, this, [this] { sendUpgrade(); });
            m_socket.connectToHost(request.url.host(), port);
        }
    }

    void sendText(const QString &text) override { sendFrame(Text, text.toUtf8()); }
    void ping() override { sendFrame(Ping, {}); }

    void close() override
    {
        // m_ended is set even when the socket is unconnected, so nothing is reported after
        // close(), not even closed. After a failure, or on a second call, it returns here.
        if (std::exchange(m_ended, true) || m_socket.state() == QAbstractSocket::UnconnectedState)
            return;
        m_socket.disconnect(this);
        if (m_opened)
            sendFrame(Close, QByteArray::fromHex("03e8")); // a normal closure
        m_socket.disconnectFromHost();
    }

private:
    void sendUpgrade()
    {
        // Sixteen random bytes make a key of 24 base64 characters, kept to check the server's
        // answer against.
        QByteArray nonce(16, '\0');
        QRandomGenerator::system()->generate(nonce.begin(), nonce.end());
        m_key = nonce.toBase64();
        const auto &url = m_request.url;
        auto target = url.path(QUrl::FullyEncoded);
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += "?" + url.query(QUrl::FullyEncoded);
        QByteArray head = "GET " + target.toUtf8() + " HTTP/1.1\r\n";
        auto host = url.host(QUrl::FullyEncoded).toUtf8();
        // The port is named only when the URL gives one explicitly.
        if (url.port() != -1)
            host += ":" + QByteArray::number(url.port());
        head += "Host: " + host + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + m_key +
                "\r\nSec-WebSocket-Version: 13\r\n";
        for (const auto &[name, value] : m_request.headers)
            head += name + ": " + value + "\r\n";
        m_socket.write(head + "\r\n");
    }

    void receive()
    {
        m_buffer += m_socket.readAll();
        if (!m_opened && !readUpgradeReply())
            return;
        // One read can bring several frames, or frames right behind the upgrade reply, so the
        // buffer is worked off until a frame is incomplete. A slot may close the socket in
        // between, hence the check of m_ended.
        while (!m_ended && readFrame()) {
        }
    }

    // False until the whole reply is there, or when it refuses.
    bool readUpgradeReply()
    {
        const auto end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // Stops a server that never ends its head from filling memory.
            if (m_buffer.size() > kResponseHeadLimit)
                fail(kCannotConnect);
            return false;
        }
        const auto lines = m_buffer.left(end).split('\n');
        m_buffer.remove(0, end + 4);
        // For "HTTP/1.1 101 Switching Protocols" the second word is 101, the only status that
        // accepts the upgrade.
        const auto status = lines.value(0).trimmed().split(' ');
        if (status.value(1) != "101")
            return fail(QString("服务器拒绝了连接（%1）").arg(QString::fromLatin1(status.value(1)))), false;
        // A matching hash shows that the server read this very key and speaks the protocol.
        const auto expected = QCryptographicHash::hash(m_key + kAcceptSuffix, QCryptographicHash::Sha1).toBase64();
        bool accepted = false;
        for (const auto &line : lines) {
            const auto colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "sec-websocket-accept")
                accepted = line.mid(colon + 1).trimmed() == expected;
        }
        if (!accepted)
            return fail(kCannotConnect), false;
        // Set before the signal, so that a slot that closes the socket at once still sends a Close
        // frame.
        m_opened = true;
        emit opened();
        return true;
    }

    // Takes one whole frame off the buffer; false when none is there yet.
    bool readFrame()
    {
        if (m_buffer.size() < 2)
            return false;
        const auto first = quint8(m_buffer[0]);
        const auto second = quint8(m_buffer[1]);
        qsizetype offset = 2;
        // The low seven bits are the length up to 125; 126 and 127 announce a length in the next
        // two or eight bytes. The bytes 0x81 0x05 begin a final text frame of 5 bytes, 7 in all.
        quint64 length = second & 0x7F;
        if (length == 126) {
            if (m_buffer.size() < 4)
                return false;
            length = qFromBigEndian<quint16>(m_buffer.constData() + 2);
            offset = 4;
        } else if (length == 127) {
            if (m_buffer.size() < 10)
                return false;
            length = qFromBigEndian<quint64>(m_buffer.constData() + 2);
            offset = 10;
        }
        // A server never masks its frames.
        if ((second & 0x80) || length > quint64(kWebSocketMessageLimit))
            return fail(kCannotConnect), false;
        // Nothing has been removed so far, so the next read starts again at the same header. The
        // limit was checked above, before waiting for the payload.
        if (quint64(m_buffer.size() - offset) < length)
            return false;
        const auto payload = m_buffer.mid(offset, qsizetype(length));
        m_buffer.remove(0, offset + qsizetype(length));
        handleFrame(first & 0x80, Opcode(first & 0x0F), payload);
        return true;
    }

    void handleFrame(bool final, Opcode opcode, const QByteArray &payload)
    {
        switch (opcode) {
        case Text:
        case Binary:
        case Continuation:
            // Text or Binary starts a new message and Continuation extends it: "Hel" and then a
            // final "lo" give one "Hello". The limit applies to the sum of the pieces. UTF-8 is
            // decoded only at the end, since a character may be split between frames. Binary
            // messages are gathered too, but emit no signal.
            if (opcode != Continuation)
                m_message = {opcode == Text, {}};
            m_message.second += payload;
            if (m_message.second.size() > kWebSocketMessageLimit)
                return fail(kCannotConnect);
            if (final && m_message.first)
                emit textReceived(QString::fromUtf8(std::exchange(m_message.second, {})));
            break;
        case Ping:
            sendFrame(Pong, payload);
            break;
        case Pong:
            emit pongReceived();
            break;
        // Only the first two payload bytes, the status code, are sent back, without any reason
        // text.
        case Close:
            // Answered, then the server ends the connection, which is reported as closed.
            sendFrame(Close, payload.left(2));
            m_socket.disconnectFromHost();
            break;
        default:
            fail(kCannotConnect);
        }
    }

    // The client masks every frame it sends.
    void sendFrame(Opcode opcode, QByteArray payload)
    {
        QByteArray frame;
        // The high bit marks the frame as final: outgoing messages are never split.
        frame.append(char(0x80 | opcode));
        const auto length = payload.size();
        if (length < 126) {
            frame.append(char(0x80 | length));
        } else if (length <= 0xFFFF) {
            // A payload of 300 bytes takes this form, with the length bytes 1 and 44. The high bit
            // beside 126 says that a mask follows.
            frame.append(char(0x80 | 126));
            frame.append(char(length >> 8)).append(char(length & 0xFF));
        } else {
            frame.append(char(0x80 | 127));
            for (int shift = 56; shift >= 0; shift -= 8)
                frame.append(char((quint64(length) >> shift) & 0xFF));
        }
        quint32 mask = QRandomGenerator::system()->generate();
        // The header and the XOR use the same four bytes in memory order, so the machine's byte
        // order doesn't matter.
        const auto maskBytes = QByteArray(reinterpret_cast<const char *>(&mask), 4);
        frame += maskBytes;
        for (qsizetype index = 0; index < length; ++index)
            payload[index] = char(payload[index] ^ maskBytes[index % 4]);
        m_socket.write(frame + payload);
    }

    // Reports first, then cuts the socket's signals before abort(), which would otherwise call
    // back into this object.
    void fail(const QString &reason)
    {
        end([this, reason] { emit failed(reason.isEmpty() ? kCannotConnect : reason); });
        m_socket.disconnect(this);
        m_socket.abort();
    }

    template <class Report>
    void end(Report report)
    {
        // The flag is set before the report, so a slot that calls close() returns at once.
        if (std::exchange(m_ended, true))
            return;
        report();
    }

    QSslSocket m_socket;
    WebSocketRequest m_request;
    QByteArray m_key;
    QByteArray m_buffer;
    // Whether the message being gathered is text, and its bytes so far.
    std::pair<bool, QByteArray> m_message;
    bool m_opened = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<WebSocket> socketWebSocket()
{
    return std::make_unique<FrameWebSocket>();
}

} // namespace dravik
