// A client WebSocket, as event sync and the device link use one: open a URL with headers, exchange text frames and
// pings, learn how it ended. Each connection is opened once. After open() it ends exactly once, with closed() or
// failed(), whichever way the system reports it; a refused upgrade, for one, is a failure.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace dravik {

// Where a WebSocket goes, with the headers of its upgrade request and, for "wss", what it trusts.
struct WebSocketRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // None: the system's defaults.
    std::optional<QSslConfiguration> tls;
};

class WebSocket : public QObject {
    Q_OBJECT

public:
    virtual void open(const WebSocketRequest &request) = 0;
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
