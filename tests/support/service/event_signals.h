// The change signal: each signed-in socket of /v1/events/ws gets a frame whenever its member's log grows. It carries
// no event data; the client reads the log itself. A ping frame is answered with a pong.
#pragma once

#include "support/service/event_log.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWebSocket>

namespace dravik::standin {

class EventSignals : public QObject {
    Q_OBJECT

public:
    explicit EventSignals(EventLog &events, QObject *parent = nullptr);

    // Serves a socket that the member opened, knowing the cursor it asked from; whoever accepted it still owns it.
    // When the log has grown past that cursor, a frame goes out at once.
    void attach(QWebSocket *socket, const QString &memberId, qint64 cursor);
    qsizetype openSockets(const QString &memberId) const;
    // Drops the member's sockets, as a lost connection would.
    void cut(const QString &memberId);

private:
    void signal(const QString &memberId, const QJsonObject &event);
    void answer(QWebSocket *socket, const QString &message);

    EventLog &m_events;
    QMultiHash<QString, QPointer<QWebSocket>> m_sockets;
};

} // namespace dravik::standin
