/*
 * Holds the oversight data as loose JSON objects: requests, sessions and assignments in hashes by
 * id, page records in one ordered list per tab. Seeding methods fill in missing ids and store the
 * object, change methods overwrite single keys, and the lookups hand back what is stored. Ids come
 * from one counter, m_lastId, and audit entries also draw on m_lastAuditSeq, so the order of
 * seeding decides the numbers. Times are taken from now() when a record is seeded and stay as text
 * afterwards.
 */
#include "support/service/agent_oversight.h"

#include "base/clock.h"
#include "base/time.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace dravik::standin {

namespace {

// Gives a JSON value the text form that goes into the digest. Any change here changes the digests
// computed by operationDigest, so both sides of a comparison must agree on it.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Whole numbers are printed as integers, without exponent or fraction: 3 gives "3".
    if (value.isDouble())
        return QString::number(value.toInteger());
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    // A missing key reads as undefined, so leaving a field out and setting it to null give the
    // same text.
    if (value.isUndefined() || value.isNull())
        return "null";
    // QJsonObject keeps its keys sorted, so the order in which they were inserted does not show in
    // the compact text.
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

// addRecord does not check its tab against this list; a record under another name simply starts a
// list of its own.
const QStringList AgentOversight::kTabs = {
    "credential-connections", "credential-contacts",  "mail-jobs",           "mail-rules",       "mail-runs",
    "authorization-sessions", "authorization-grants", "authorization-audit", "credential-hosts",
};

QString AgentOversight::operationDigest(const QJsonObject &operation)
{
    // The length before each text keeps the field borders unambiguous: "ab" and "c" give
    // "2:ab1:c", while "a" and "bc" give "1:a2:bc". Without it both would run together as "abc"
    // and share a digest.
    QByteArray fields;
    // The order of these keys is part of the digest, so moving one changes the result even for the
    // same operation.
    for (const char *key : {"adapter", "action", "resource", "resource_version", "constraints_digest", "display"}) {
        // Converted to UTF-8 before it is measured, because the length counts bytes: "读" is one
        // character but is written as "3:读".
        const QByteArray text = textOf(operation.value(QLatin1StringView(key))).toUtf8();
        fields += QByteArray::number(text.size()) + ':' + text;
    }
    return QString::fromLatin1(QCryptographicHash::hash(fields, QCryptographicHash::Sha256).toHex());
}

// The counter is shared by all prefixes, so numbers are unique across kinds but have gaps within
// one: on a fresh object a request seeded without an id becomes "authz-1" and its session
// "task-session-2".
QString AgentOversight::madeUp(const char *prefix)
{
    return QString::fromLatin1(prefix) + "-" + QString::number(++m_lastId);
}

// Makes a repeated write recognizable. The comparison is on raw bytes, so the same JSON with its
// keys in another order counts as a different body. A refused claim leaves the first body in
// place.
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
    // The session's times are derived from the request's, so the session outlives it. Seeded at
    // 12:00 without a time, the request expires at 13:00, the idle limit falls at 13:10 and the
    // session ends at 14:00.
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
    // take() also removes the key, so the digest is stored beside the operation and not inside it.
    // A digest brought along is kept as given, which lets a test seed one that does not match the
    // operation.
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
    // The tab receives a copy. changeSession writes to m_sessions alone, so the entry in the list
    // keeps its seeded values until replaceRecord is called for it.
    addRecord("authorization-sessions", m_sessions.value(sessionId));
    return id;
}

// Merges top-level keys only: a nested object such as "operation" is replaced whole, and
// "operation_digest" is not computed again. The id should be a seeded one, since operator[]
// creates an entry for an unknown id and hasRequest would then report it.
void AgentOversight::changeRequest(const QString &requestId, const QJsonObject &changes)
{
    auto &request = m_requests[requestId];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        request.insert(it.key(), it.value());
}

// Works like changeRequest, on m_sessions: keys not named in the changes keep their values, and an
// unknown id starts a new, partial session.
void AgentOversight::changeSession(const QString &sessionId, const QJsonObject &changes)
{
    auto &session = m_sessions[sessionId];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        session.insert(it.key(), it.value());
}

QString AgentOversight::addAssignment(QJsonObject assignment)
{
    // toString() is empty for a missing id and for one that is not a string, so those are replaced
    // as well. An id already in use overwrites the earlier assignment.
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

// Appends without looking for a duplicate id, so two records may share one; record() then finds
// the earlier. Only a missing "id" key is filled in, while an empty id that is present stays.
QString AgentOversight::addRecord(const QString &tab, QJsonObject record)
{
    // Audit entries are numbered from 1 in the order they are added. An entry that brings its own
    // "seq" keeps it and does not move the counter.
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

// The new record takes the place of the old one, so the order of the list is kept. Every entry
// with the id is replaced, and nothing is added when none matches.
void AgentOversight::replaceRecord(const QString &tab, const QJsonObject &record)
{
    for (auto &stored : m_records[tab]) {
        if (stored.value("id") == record.value("id"))
            stored = record;
    }
}

// Most ids are fixed so that callers can name the records. Call it once per object: a second call
// would append the same ids again.
QString AgentOversight::seedConnectionRecords(const QString &ownerId, const QString &organizationId)
{
    const QString later = formatTime(now().addDays(20));
    const QString mailbox = addRecord("credential-connections", {{"id", "conn-mail"},
                                                                 {"provider", "imap"},
                                                                 {"alias", "工作邮箱 <b>x</b>"},
                                                                 {"state", "active"},
                                                                 {"saved", true},
                                                                 {"cleanup_state", "none"},
                                                                 {"provider_revocation", "unsupported"},
                                                                 {"credential_version", 3}});
    addRecord("credential-connections", {{"id", "conn-web"},
                                         {"provider", "pellor-web"},
                                         {"state", "reauth_required"},
                                         {"saved", false},
                                         {"cleanup_state", "confirmed"},
                                         {"provider_revocation", "confirmed"},
                                         {"credential_version", 1}});
    addRecord("credential-contacts", {{"id", "contact-waiting"},
                                      {"agent_id", "agent-far"},
                                      {"agent_name", "远山助手"},
                                      {"agent_org_id", organizationId},
                                      {"owner_id", "member-far"},
                                      {"owner_name", "陈远"},
                                      {"owner_org_name", "远山贸易"},
                                      {"state", "pending"}});
    addRecord("credential-contacts", {{"id", "contact-approved"},
                                      {"agent_id", "agent-near"},
                                      {"agent_name", "近水助手"},
                                      {"agent_org_id", "org-elsewhere"},
                                      {"owner_id", ownerId},
                                      {"owner_name", "林晓"},
                                      {"owner_org_name", "维岚科技"},
                                      {"expires_at", later},
                                      {"state", "active"}});
    addRecord("mail-rules", {{"id", "rule-weekly"},
                             {"connection_id", mailbox},
                             {"template", QJsonObject{{"to", QJsonArray{"boss@weilan.example", "team@weilan.example"}},
                                                      {"subject", "每周进度"},
                                                      {"body", "本周进度见共享文件夹。"}}},
                             {"daily_limit", 2},
                             {"expires_at", later},
                             {"revision", 1},
                             {"state", "active"}});
    // Each job's next run lies one interval ahead of now: a day for 86400 seconds, and 900 seconds
    // for the paused one below.
    addRecord("mail-jobs", {{"id", "job-send"},
                            {"action", "mail.send"},
                            {"interval_seconds", 86400},
                            {"expires_at", later},
                            {"next_run_at", formatTime(now().addDays(1))},
                            {"revision", 2},
                            {"state", "active"}});
    addRecord("mail-jobs", {{"id", "job-search"},
                            {"action", "mail.search"},
                            {"interval_seconds", 900},
                            {"expires_at", later},
                            {"next_run_at", formatTime(now().addSecs(900))},
                            {"reason", "unknown"},
                            {"revision", 5},
                            {"state", "paused"}});
    // Runs are seeded without ids and get made-up ones. On a fresh object these two become
    // "record-1" and "record-2", and the audit entries below "record-3" and "record-4".
    addRecord("mail-runs",
              {{"result_code", "smtp_accepted"}, {"started_at", formatTime(now())}, {"state", "succeeded"}});
    addRecord("mail-runs", {{"result_code", "ok"},
                            {"items", QJsonArray{1, 2, 3}},
                            {"started_at", formatTime(now())},
                            {"state", "succeeded"}});
    addRecord("authorization-grants", {{"id", "grant-read"},
                                       {"operation", QJsonObject{{"display", "读取邮箱中的发票邮件"}}},
                                       {"scope", "persistent"},
                                       {"state", "active"}});
    addRecord("authorization-sessions", {{"id", "session-report"}, {"state", "active"}, {"expires_at", later}});
    // The order of these two calls shows in the trail: on a fresh object the session's start gets
    // seq 1 and the allowed request seq 2.
    audit("session_started");
    audit("request_allowed");
    addRecord("credential-hosts", {{"id", "0123456789abcdef0123456789abcdef"},
                                   {"name", "财务部电脑"},
                                   {"fingerprint", "9f86d081884c7d659a2feaa0c55ad015"},
                                   {"key_version", 1},
                                   {"state", "active"}});
    return mailbox;
}

void AgentOversight::audit(const QString &event)
{
    addRecord("authorization-audit", {{"event", event}, {"created_at", formatTime(now())}});
}

} // namespace dravik::standin
