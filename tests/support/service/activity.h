// The stand-in service's calls between two members, the tasks its agents work on, and devices' push bindings.
#pragma once

#include "base/clock.h"
#include "support/service/conversations.h"
#include "support/service/event_log.h"

#include <QHash>
#include <QJsonObject>

namespace dravik::standin {

// A signed claim in the media server's form: the member may join the room.
QString signMediaToken(const QByteArray &secret, const QString &memberId, const QString &room);

class Activity {
public:
    static constexpr Duration kRingTime = 45s;

    Activity(Conversations &conversations, EventLog &events);

    // Rings the callee, told to both parties.
    QString ring(const QString &conversationId, const QString &callerId, const QString &calleeId,
                 const QString &mode = "audio", Duration ringFor = kRingTime, QString id = {});
    // "accept", "reject", "cancel" or "hangup" ("end" too), by one of the parties; told to both.
    QJsonObject act(const QString &callId, const QString &memberId, const QString &action);
    // Moves a call to any state, as the service does when a call fails or goes unanswered; told to both.
    QJsonObject setState(const QString &callId, const QString &state);

    // A call that rang past its time is missed, as the service finds when it next looks; told to both.
    void expireIfDue(const QString &callId);
    // The media server that calls' tokens lead to, and the secret that it checks them with. Without one, tokens
    // lead to a port where nothing listens.
    void setMediaServer(const QString &url, const QByteArray &secret);
    // The token of an accepted call's media room for one of its parties: {"url", "token", "mode", "video_output",
    // "peer_video_input"}. Refused with 409 unless the call is accepted.
    QJsonObject mediaToken(const QString &callId, const QString &memberId);
    // Refused with 404 for an unknown call.
    QJsonObject call(const QString &callId) const;
    QList<QJsonObject> callsOf(const QString &memberId) const;

    // Seeding: tells nobody. The task is kept as given, with an id when it has none.
    QString addTask(const QString &organizationId, QJsonObject task);
    QList<QJsonObject> tasks(const QString &organizationId) const;

    // The device's push binding of a member: {"binding_id", "provider", "push_id"}, empty before one is made.
    QJsonObject pushBinding(const QString &memberId) const;
    QJsonObject bindPush(const QString &memberId, const QString &provider, const QString &pushId);

private:
    void tellParties(const QJsonObject &call);

    Conversations &m_conversations;
    EventLog &m_events;
    QString m_mediaUrl = "ws://127.0.0.1:9";
    QByteArray m_mediaSecret = "unset";
    QHash<QString, QJsonObject> m_calls;
    QStringList m_callOrder;
    QHash<QString, QList<QJsonObject>> m_tasks;
    QHash<QString, QJsonObject> m_pushBindings;
    qint64 m_lastId = 0;
};

} // namespace dravik::standin
