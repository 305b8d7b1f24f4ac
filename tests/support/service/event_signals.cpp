/*
 * Tells a member's open sockets that the event log has grown. EventLog::appended drives signal(),
 * which sends the newest id to each socket registered by attach(). Sockets are held through
 * QPointer, so one destroyed by its owner reads as null and is skipped.
 */
#include "support/service/event_signals.h"

#include <QJsonDocument>

namespace dravik::standin {

namespace {

QString frame(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

EventSignals::EventSignals(EventLog &events, QObject *parent)
    : QObject(parent)
    , m_events(events)
{
    connect(&events, &EventLog::appended, this, &EventSignals::signal);
}

void EventSignals::attach(QWebSocket *socket, const QString &memberId, qint64 cursor)
{
    m_sockets.insert(memberId, socket);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &message) { answer(socket, message); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket, memberId] { m_sockets.remove(memberId, socket); });
    // Covers events logged between the client's last read and this call, for which no signal will
    // come again: cursor 5 with head 7 sends id 7 at once.
    if (m_events.head(memberId) > cursor)
        socket->sendTextMessage(frame({{"type", "events"}, {"id", m_events.head(memberId)}}));
}

qsizetype EventSignals::openSockets(const QString &memberId) const
{
    return m_sockets.count(memberId);
}

void EventSignals::cut(const QString &memberId)
{
    // Loops over a copy of the list, because aborting a socket can emit disconnected, whose
    // handler removes the entry from m_sockets.
    for (const auto &socket : m_sockets.values(memberId)) {
        if (socket)
            socket->abort();
    }
}

void EventSignals::signal(const QString &memberId, const QJsonObject &event)
{
    for (const auto &socket : m_sockets.values(memberId)) {
        if (socket)
            socket->sendTextMessage(frame({{"type", "events"}, {"id", event.value("id")}}));
    }
}

void EventSignals::answer(QWebSocket *socket, const QString &message)
{
    // Text that is no JSON object parses to an empty one, has no type and so gets no reply.
    const auto request = QJsonDocument::fromJson(message.toUtf8()).object();
    if (request.value("type").toString() == "ping")
        socket->sendTextMessage(frame({{"type", "pong"}}));
}

} // namespace dravik::standin
