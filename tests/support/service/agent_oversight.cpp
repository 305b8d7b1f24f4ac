#include "support/service/agent_oversight.h"

#include "base/clock.h"
#include "base/time.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace dravik::standin {

namespace {

QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (value.isUndefined() || value.isNull())
        return "null";
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

const QStringList AgentOversight::kTabs = {
    "credential-connections", "credential-contacts",  "mail-jobs",           "mail-rules",       "mail-runs",
    "authorization-sessions", "authorization-grants", "authorization-audit", "credential-hosts",
};

QString AgentOversight::operationDigest(const QJsonObject &operation)
{
    QByteArray fields;
    for (const char *key : {"adapter", "action", "resource", "resource_version", "constraints_digest", "display"}) {
        const QByteArray text = textOf(operation.value(QLatin1StringView(key))).toUtf8();
        fields += QByteArray::number(text.size()) + ':' + text;
    }
    return QString::fromLatin1(QCryptographicHash::hash(fields, QCryptographicHash::Sha256).toHex());
}

QString AgentOversight::madeUp(const char *prefix)
{
    return QString::fromLatin1(prefix) + "-" + QString::number(++m_lastId);
}

bool AgentOversight::claimId(const QString &id, const QByteArray &body)
{
    const auto claimed = m_claimedIds.constFind(id);
    if (claimed != m_claimedIds.constEnd())
        return *claimed == body;
    m_claimedIds.insert(id, body);
    return true;
}

QString AgentOversight::addAuthorizationRequest(RequestSeed seed)
{
    const QString id = seed.id.isEmpty() ? madeUp("authz") : seed.id;
    const QString sessionId = madeUp("task-session");
    const QDateTime expires = seed.expiresAt.isValid() ? seed.expiresAt : now().addSecs(3600);
    m_sessions.insert(sessionId, {
                                     {"id", sessionId},
                                     {"conversation_id", seed.conversationId},
                                     {"owner_id", seed.ownerId},
                                     {"agent_id", seed.agentId},
                                     {"host_id", "host-" + seed.agentId},
                                     {"state", "active"},
                                     {"idle_expires_at", formatTime(expires.addSecs(600))},
                                     {"expires_at", formatTime(expires.addSecs(3600))},
                                 });
    QJsonObject operation = seed.operation;
    QString digest = operation.take("operation_digest").toString();
    if (digest.isEmpty())
        digest = operationDigest(operation);
    m_requests.insert(id, {
                              {"id", id},
                              {"state", "pending"},
                              {"operation", operation},
                              {"operation_digest", digest},
                              {"authorization_session_id", sessionId},
                              {"version", 1},
                              {"supported_scopes", QJsonArray::fromStringList(seed.supportedScopes)},
                              {"expires_at", formatTime(expires)},
                          });
    addRecord("authorization-sessions", m_sessions.value(sessionId));
    return id;
}

void AgentOversight::changeRequest(const QString &requestId, const QJsonObject &changes)
{
    auto &request = m_requests[requestId];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        request.insert(it.key(), it.value());
}

void AgentOversight::changeSession(const QString &sessionId, const QJsonObject &changes)
{
    auto &session = m_sessions[sessionId];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        session.insert(it.key(), it.value());
}

QString AgentOversight::addAssignment(QJsonObject assignment)
{
    if (assignment.value("id").toString().isEmpty())
        assignment.insert("id", madeUp("assignment"));
    const QString id = assignment.value("id").toString();
    m_assignments.insert(id, assignment);
    return id;
}

void AgentOversight::changeAssignment(const QString &id, const QJsonObject &changes)
{
    auto &assignment = m_assignments[id];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        assignment.insert(it.key(), it.value());
}

QString AgentOversight::addRecord(const QString &tab, QJsonObject record)
{
    if (tab == "authorization-audit" && !record.contains("seq"))
        record.insert("seq", ++m_lastAuditSeq);
    if (!record.contains("id"))
        record.insert("id", madeUp("record"));
    m_records[tab].append(record);
    return record.value("id").toString();
}

std::optional<QJsonObject> AgentOversight::record(const QString &tab, const QString &id) const
{
    for (const auto &record : m_records.value(tab)) {
        if (record.value("id").toString() == id)
            return record;
    }
    return std::nullopt;
}

void AgentOversight::replaceRecord(const QString &tab, const QJsonObject &record)
{
    for (auto &stored : m_records[tab]) {
        if (stored.value("id") == record.value("id"))
            stored = record;
    }
}

void AgentOversight::audit(const QString &event)
{
    addRecord("authorization-audit", {{"event", event}, {"created_at", formatTime(now())}});
}

} // namespace dravik::standin
