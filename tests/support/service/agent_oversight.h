// What the stand-in service keeps about the oversight of its agents: authorization requests and their task sessions,
// assignments that wait for a manager, the records of the connections page (connections, contacts, mail rules,
// jobs and runs, sessions, grants, the audit trail, protected devices), the agents' live activity and attachment
// capabilities, and agent invitations. Seeding tells nobody; the routes judge each write as strictly as the service.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace dravik::standin {

class AgentOversight {
public:
    // The lists of the connections page, by the path of their endpoint.
    static const QStringList kTabs;
    static constexpr qint64 kInvitationHours = 24;

    // The digest of an operation as the client checks it: SHA-256 over the length-prefixed text forms of its
    // adapter, action, resource, resource_version, constraints_digest and display.
    static QString operationDigest(const QJsonObject &operation);

    // Seeds a task session and a pending request of the agent to its owner; the request's digest is computed
    // unless the operation already carries "operation_digest". Gives the request's id.
    struct RequestSeed {
        QString conversationId;
        QString ownerId;
        QString agentId;
        QJsonObject operation;
        QStringList supportedScopes = {"once", "session", "persistent"};
        QDateTime expiresAt;
        QString id;
    };
    QString addAuthorizationRequest(RequestSeed seed);
    // Replaced keys of the stored request or session, as another device or the agent changes them.
    void changeRequest(const QString &requestId, const QJsonObject &changes);
    void changeSession(const QString &sessionId, const QJsonObject &changes);
    bool hasRequest(const QString &requestId) const { return m_requests.contains(requestId); }
    QJsonObject request(const QString &requestId) const { return m_requests.value(requestId); }
    QJsonObject session(const QString &sessionId) const { return m_sessions.value(sessionId); }
    // The decision bodies accepted so far, in order.
    const QList<QJsonObject> &decisions() const { return m_decisions; }
    void recordDecision(const QJsonObject &decision) { m_decisions.append(decision); }

    QString addAssignment(QJsonObject assignment);
    bool hasAssignment(const QString &id) const { return m_assignments.contains(id); }
    QJsonObject assignment(const QString &id) const { return m_assignments.value(id); }
    void changeAssignment(const QString &id, const QJsonObject &changes);

    // One or more records in each of the nine lists, as the demo and the tests show them: a saved mailbox of the
    // owner's with a rule and jobs on it, contacts waiting for and approved by the organization's administrator, a
    // grant, the audit trail and a device. Gives the mailbox connection's id.
    QString seedConnectionRecords(const QString &ownerId, const QString &organizationId);
    // Seeds a record of a tab, with an id when it has none.
    QString addRecord(const QString &tab, QJsonObject record);
    QList<QJsonObject> records(const QString &tab) const { return m_records.value(tab); }
    std::optional<QJsonObject> record(const QString &tab, const QString &id) const;
    void replaceRecord(const QString &tab, const QJsonObject &record);
    void audit(const QString &event);

    // The activity items of a conversation and the service's clock for them; nothing seeded means an empty list.
    void setActivity(const QString &conversationId, QList<QJsonObject> items) { m_activity[conversationId] = items; }
    QList<QJsonObject> activity(const QString &conversationId) const { return m_activity.value(conversationId); }
    void setCapabilities(const QString &conversationId, QList<QJsonObject> items)
    {
        m_capabilities[conversationId] = items;
    }
    QList<QJsonObject> capabilities(const QString &conversationId) const
    {
        return m_capabilities.value(conversationId);
    }

    // Every invitation made, each with the body it was asked with and its one-time code.
    QList<QJsonObject> &invitations() { return m_invitations; }

    QString madeUp(const char *prefix);
    // For writes that carry an id of the client's making: true when the id is new (and is now taken with this
    // body) or was taken with exactly these bytes before; false when it was taken with others.
    bool claimId(const QString &id, const QByteArray &body);

private:
    QHash<QString, QByteArray> m_claimedIds;
    QHash<QString, QJsonObject> m_requests;
    QHash<QString, QJsonObject> m_sessions;
    QList<QJsonObject> m_decisions;
    QHash<QString, QJsonObject> m_assignments;
    QHash<QString, QList<QJsonObject>> m_records;
    QHash<QString, QList<QJsonObject>> m_activity;
    QHash<QString, QList<QJsonObject>> m_capabilities;
    QList<QJsonObject> m_invitations;
    qint64 m_lastId = 0;
    qint64 m_lastAuditSeq = 0;
};

} // namespace dravik::standin
