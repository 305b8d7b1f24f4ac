// A client WebSocket, as event sync and the device link use one: open a URL with headers, exchange text frames and
// pings, learn how it ended. Each connection is opened once. After open() it ends exactly once, with closed() or
// failed(), whichever way the system reports it; a refused upgrade, for one, is a failure.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

namespace dravik {

class WebSocket : public QObject {
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    virtual void open(const QUrl &url, const Headers &headers) = 0;
    virtual void sendText(const QString &text) = 0;
    virtual void ping() = 0;
    // Ends the connection quietly: nothing is emitted afterwards.
    virtual void close() = 0;

signals:
    void opened();
    void textReceived(const QString &text);
    void pongReceived();
    // The other side ended the connection.
    void closed();
    // The connection could not be made, was refused or broke.
    void failed(const QString &error);
};

using WebSocketFactory = std::function<std::unique_ptr<WebSocket>()>;

std::unique_ptr<WebSocket> systemWebSocket();

} // namespace dravik
