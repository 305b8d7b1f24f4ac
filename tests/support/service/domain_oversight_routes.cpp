// Authorization requests, assignments, the connections page's lists and writes, agents' activity and capabilities,
// and agent invitations.
#include "base/clock.h"
#include "base/time.h"
#include "support/service/service_domain.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace dravik::standin {

namespace {

// The limits here are inclusive. Intervals run from one minute to seven days, since 7 * 86400 is
// 604800 seconds.
constexpr qint64 kShortestIntervalSeconds = 60;
constexpr qint64 kLongestIntervalSeconds = 604800;
constexpr qint64 kMostRecipients = 10;
constexpr qint64 kMostDailySends = 100;
constexpr qint64 kMostLookbackDays = 30;
// Compared with QString::size, which counts UTF-16 units, so a character outside the basic plane
// uses up two of the 60.
constexpr qsizetype kLongestAgentName = 60;

// Accepts exactly 32 lowercase hexadecimal digits. The \A and \z anchors cover the whole text, so
// even a trailing newline fails, which "$" would let through. The pattern is static and so is
// built once.
bool isClientId(const QString &text)
{
    static const QRegularExpression pattern("\\A[0-9a-f]{32}\\z");
    return pattern.match(text).hasMatch();
}

// Text that doesn't parse and a time equal to now are both refused; the time must lie strictly
// ahead. Nothing is returned, so callers that store the time read the text again.
void requireFuture(const DomainCall &call, const char *key)
{
    const auto time = parseTime(call.text(key));
    if (!time || *time <= now())
        throw DomainRefusal::badRequest(QString("字段 %1 无效").arg(QString::fromLatin1(key)));
}

// Both ends are allowed: with 60 and 604800, the value 60 passes and 59 is refused. The key only
// names the field in the refusal.
void requireRange(qint64 value, qint64 lowest, qint64 highest, const char *key)
{
    if (value < lowest || value > highest)
        throw DomainRefusal::badRequest(QString("字段 %1 超出范围").arg(QString::fromLatin1(key)));
}

// Both parts are needed, so an agent whose role is "admin" does not count.
bool isAdmin(Directory &directory, const QString &memberId)
{
    const auto member = directory.member(memberId);
    return member.value("kind").toString() == "human" && member.value("role").toString() == "admin";
}

// Registers the oversight routes and then lives on inside them: each handler captures a shared
// pointer to this object along with the bare this. It must therefore be owned by a shared_ptr
// before any add method runs, or shared_from_this throws. Most writes follow one path: fetch a
// copy with stored, check it, then save and audit it through changed.
class OversightRoutes : public std::enable_shared_from_this<OversightRoutes> {
public:
    // Only stores references. Registration cannot happen here, because shared_from_this does not
    // work until the constructor has finished and a shared_ptr owns the object.
    OversightRoutes(DomainRoutes &routes, ServiceDomain &domain)
        : m_routes(routes)
        , m_oversight(domain.agentOversight())
        , m_directory(domain.directory())
        , m_conversations(domain.conversations())
    {
    }

    void addRequests();
    void addAssignments();
    void addLists();
    void addGrantsAndSessions();
    void addContactsAndHosts();
    void addMail();
    void addConnections();
    void addConversationStrips();
    void addInvitations();

private:
    // Finds the record whose id stands in the named path parameter. The caller gets a copy, so
    // edits reach the store only through replaceRecord.
    QJsonObject stored(const QString &tab, const DomainCall &call, const char *param) const
    {
        const auto found = m_oversight.record(tab, call.param(param));
        if (!found)
            throw DomainRefusal::notFound();
        return *found;
    }

    // A write that names the revision or version it saw: refused with 409 when the record has moved on since.
    void requireSeen(const QJsonObject &record, const DomainCall &call, const char *bodyKey, const char *recordKey)
    {
        // Only an exact match passes: with 4 stored, both 3 and 5 are refused. A record lacking
        // the field counts as 0.
        if (call.integer(bodyKey) != record.value(QLatin1StringView(recordKey)).toInteger())
            throw DomainRefusal::conflict("stale", "记录已变化");
    }

    // Works on its own copy of the record, overwrites or adds the given fields, saves it and
    // returns the saved form. For example, a rule at revision 4 changed with state "revoked" comes
    // back revoked at revision 5. Callers make all their checks first, since nothing here refuses.
    QJsonObject changed(const QString &tab, QJsonObject record, const QJsonObject &changes, const QString &event)
    {
        for (auto it = changes.begin(); it != changes.end(); ++it)
            record.insert(it.key(), it.value());
        // Records without a revision do not gain one, and counters under other names keep their
        // value unless the changes set them. The bump comes after the merge, so it counts from the
        // merged value.
        if (record.contains("revision"))
            record.insert("revision", record.value("revision").toInteger() + 1);
        m_oversight.replaceRecord(tab, record);
        m_oversight.audit(event);
        return record;
    }

    QJsonObject createMailRecord(const QString &tab, const DomainCall &call, QJsonObject record);
    void requireImapConnection(const QString &connectionId);

    // These four are borrowed. The shared pointers in the handlers prolong only this object's
    // life, so whatever the references point to must outlast the handlers.
    DomainRoutes &m_routes;
    AgentOversight &m_oversight;
    Directory &m_directory;
    Conversations &m_conversations;
};

void OversightRoutes::addRequests()
{
    // Shared by both request routes, which each hold a copy. It resolves the request, then its
    // session, and returns the pair only if the caller belongs to the session's conversation.
    auto readable = [this, self = shared_from_this()](const DomainCall &call) {
        if (!m_oversight.hasRequest(call.param("request")))
            throw DomainRefusal::notFound("授权请求不存在");
        const auto request = m_oversight.request(call.param("request"));
        // A request does not name its conversation itself; the session is the link that the
        // membership check needs.
        const auto session = m_oversight.session(request.value("authorization_session_id").toString());
        m_conversations.requireMember(session.value("conversation_id").toString(), call.callerId);
        return std::pair(request, session);
    };

    m_routes.add("GET", "/authorization-requests/{request}", [readable](const DomainCall &call) {
        const auto [request, session] = readable(call);
        return QJsonObject{{"request", request}, {"session", session}};
    });

    m_routes.add("POST", "/authorization-requests/{request}/decision",
                 [this, self = shared_from_this(), readable](const DomainCall &call) {
                     const auto [request, session] = readable(call);
                     // Being a member is enough to read a request, but deciding is left to the
                     // session's owner.
                     if (session.value("owner_id").toString() != call.callerId)
                         throw DomainRefusal::forbidden("只有任务会话的发起人可以决定");
                     const QString clientId = call.text("client_decision_id");
                     if (!isClientId(clientId))
                         throw DomainRefusal::badRequest("字段 client_decision_id 无效");
                     // A decision that arrived before is answered again, unchanged.
                     for (const auto &earlier : m_oversight.decisions()) {
                         // All recorded decisions are searched, not just those on this request.
                         // This must precede the version and state checks: the first decision
                         // already raised the version and ended "pending", so a repeat would
                         // otherwise be refused as stale.
                         if (earlier.value("client_decision_id").toString() == clientId) {
                             // The whole body is compared, so an id sent again with even one field
                             // different is a conflict.
                             if (earlier != call.body)
                                 throw DomainRefusal::conflict("decision_reused", "决定编号已被使用");
                             return QJsonObject{{"request", m_oversight.request(request.value("id").toString())}};
                         }
                     }
                     const QString digest = request.value("operation_digest").toString();
                     // The caller must repeat the digest twice and name the session, which ties
                     // the decision to the operation that was shown. Any mismatch counts as
                     // changed content.
                     if (call.text("operation_digest") != digest || call.text("approved_scope_digest") != digest ||
                         call.text("authorization_session_id") != session.value("id").toString())
                         throw DomainRefusal::conflict("changed", "授权内容已改变");
                     // The version must be the one the caller saw and the request must still be
                     // open, so of two different decisions made on version 2 only the first
                     // succeeds.
                     if (call.integer("expected_version") != request.value("version").toInteger() ||
                         request.value("state").toString() != "pending")
                         throw DomainRefusal::conflict("stale", "请求已变化");
                     const QString decision = call.text("decision");
                     const QString scope = call.text("scope");
                     // A missing list becomes an empty one, and then no allow can pass.
                     const QStringList scopes = request.value("supported_scopes").toVariant().toStringList();
                     // Allowing needs a supported scope and denying needs an empty one. If only
                     // "once" is supported, allow with "once" passes, while deny with "once" or
                     // allow with an empty scope is refused.
                     const bool allow = decision == "allow" && scopes.contains(scope);
                     if (!allow && !(decision == "deny" && scope.isEmpty()))
                         throw DomainRefusal::badRequest("决定或范围无效");
                     const QString id = request.value("id").toString();
                     // Raising the version along with the state, say from 2 to 3, makes later
                     // decisions based on the old version stale.
                     m_oversight.changeRequest(id, {{"state", allow ? "approved" : "denied"},
                                                    {"version", request.value("version").toInteger() + 1}});
                     // Kept for recognizing repeats. A refused decision never gets this far, so
                     // its id stays free for another attempt.
                     m_oversight.recordDecision(call.body);
                     m_oversight.audit(allow ? "request_allowed" : "request_denied");
                     // Fetched again because the local request is a copy from before the change.
                     return QJsonObject{{"request", m_oversight.request(id)}};
                 });
}

void OversightRoutes::addAssignments()
{
    // Shared by both assignment routes: turns the path id into a copy of the assignment or
    // refuses.
    auto known = [this, self = shared_from_this()](const DomainCall &call) {
        if (!m_oversight.hasAssignment(call.param("assignment")))
            throw DomainRefusal::notFound("外派不存在");
        return m_oversight.assignment(call.param("assignment"));
    };

    m_routes.add("GET", "/agent-assignments/{assignment}",
                 [known](const DomainCall &call) { return QJsonObject{{"assignment", known(call)}}; });

    m_routes.add("POST", "/agent-assignments/{assignment}/decision",
                 [this, self = shared_from_this(), known](const DomainCall &call) {
                     const auto assignment = known(call);
                     if (assignment.value("approval_manager_id").toString() != call.callerId)
                         throw DomainRefusal::forbidden("只有直属领导可以确认");
                     const QString decision = call.text("decision");
                     if (decision != "approve" && decision != "reject")
                         throw DomainRefusal::badRequest("字段 decision 无效");
                     // Only a waiting assignment can be decided. Unlike authorization requests,
                     // repeating the same decision is a conflict, not a second answer.
                     if (assignment.value("status").toString() != "awaiting_approval")
                         throw DomainRefusal::conflict("decided", "外派已处理");
                     const QString id = assignment.value("id").toString();
                     // The verbs in the request differ from the stored words: "approve" becomes
                     // "approved" and "reject" becomes "rejected".
                     m_oversight.changeAssignment(id, {{"status", decision == "approve" ? "approved" : "rejected"}});
                     return QJsonObject{{"assignment", m_oversight.assignment(id)}};
                 });
}

void OversightRoutes::addLists()
{
    // Each tab name serves as both the path and the key of its record list, so a new entry in
    // kTabs gets its route here. The handler copies the name because it runs long after the loop.
    for (const QString &tab : AgentOversight::kTabs) {
        m_routes.add("GET", "/" + tab, [this, self = shared_from_this(), tab](const DomainCall &) {
            return listOf(m_oversight.records(tab));
        });
    }
}

void OversightRoutes::addGrantsAndSessions()
{
    m_routes.add(
        "POST", "/authorization-grants/{grant}/revoke", [this, self = shared_from_this()](const DomainCall &call) {
            const auto grant = stored("authorization-grants", call, "grant");
            // A grant without the field counts as not revoked. Revoking twice is a conflict, so
            // the audit entry is written once per grant.
            if (grant.value("revoked").toBool())
                throw DomainRefusal::conflict("revoked", "已撤销");
            // The flag and the state are set together so that readers of either see the same
            // outcome.
            return changed("authorization-grants", grant, {{"revoked", true}, {"state", "revoked"}}, "grant_revoked");
        });

    m_routes.add("POST", "/authorization-sessions/{session}/close",
                 [this, self = shared_from_this()](const DomainCall &call) {
                     const auto session = stored("authorization-sessions", call, "session");
                     // Any state but "active" counts as ended, a missing one included.
                     if (session.value("state").toString() != "active")
                         throw DomainRefusal::conflict("closed", "会话已结束");
                     return changed("authorization-sessions", session, {{"state", "closed"}}, "session_closed");
                 });
}

void OversightRoutes::addContactsAndHosts()
{
    m_routes.add("POST", "/credential-contacts", [this, self = shared_from_this()](const DomainCall &call) {
        const QString agentId = call.text("agent_id");
        // Trimming is only for the test; the id is stored as it was sent.
        if (agentId.trimmed().isEmpty())
            throw DomainRefusal::badRequest("员工编号不能为空");
        const auto owner = m_directory.member(call.callerId);
        // The agent's organization is a fixed value here, so a contact made by this route can be
        // approved only by an administrator whose organization is "org-elsewhere". The owner's
        // name is copied now and does not follow later changes.
        QJsonObject contact{{"agent_id", agentId},
                            {"agent_org_id", "org-elsewhere"},
                            {"owner_id", call.callerId},
                            {"owner_name", owner.value("display_name")},
                            {"state", "pending"}};
        m_oversight.addRecord("credential-contacts", contact);
        return contact;
    });

    m_routes.add("POST", "/credential-contacts/{contact}/approve",
                 [this, self = shared_from_this()](const DomainCall &call) {
                     const auto contact = stored("credential-contacts", call, "contact");
                     // The approver must administer the agent's organization, which need not be
                     // the owner's.
                     if (!isAdmin(m_directory, call.callerId) ||
                         contact.value("agent_org_id").toString() != m_directory.organizationOf(call.callerId))
                         throw DomainRefusal::forbidden("只有员工所属组织的管理员可以批准");
                     requireFuture(call, "expires_at");
                     if (contact.value("state").toString() != "pending")
                         throw DomainRefusal::conflict("decided", "联系人已处理");
                     // The expiry is stored as the text that was just checked, and it first
                     // appears on the contact here.
                     return changed("credential-contacts", contact,
                                    {{"state", "active"}, {"expires_at", call.text("expires_at")}}, "approved");
                 });

    m_routes.add("POST", "/credential-contacts/{contact}/revoke",
                 [this, self = shared_from_this()](const DomainCall &call) {
                     const auto contact = stored("credential-contacts", call, "contact");
                     // No state is required, so a pending contact can be revoked as well as an
                     // active one.
                     return changed("credential-contacts", contact, {{"state", "revoked"}}, "cancelled");
                 });

    m_routes.add("PUT", "/credential-hosts/{host}", [this, self = shared_from_this()](const DomainCall &call) {
        if (!isAdmin(m_directory, call.callerId))
            throw DomainRefusal::forbidden();
        // The id comes from the path alone. A body with its own "id" is refused, even if the two
        // agree.
        if (!isClientId(call.param("host")) || call.body.contains("id"))
            throw DomainRefusal::badRequest("设备编号无效");
        // Starts from the entire body, so fields beyond the four read below are kept on the record
        // too.
        QJsonObject host = call.body;
        // The results of these four reads are dropped; they can matter only by refusing the call.
        // They stand before the duplicate check so that nothing is stored if one does.
        call.text("name");
        call.text("fingerprint");
        call.text("public_key");
        call.integer("key_version");
        // Although this is a PUT, an existing host is never overwritten, revoked ones included.
        if (m_oversight.record("credential-hosts", call.param("host")))
            throw DomainRefusal::conflict("exists", "设备已配对");
        // Inserted after the body was copied, so a state sent by the caller is replaced by
        // "active".
        host.insert("id", call.param("host"));
        host.insert("state", "active");
        m_oversight.addRecord("credential-hosts", host);
        m_oversight.audit("host_paired");
        return host;
    });

    m_routes.add("POST", "/credential-hosts/{host}/revoke", [this, self = shared_from_this()](const DomainCall &call) {
        if (!isAdmin(m_directory, call.callerId))
            throw DomainRefusal::forbidden();
        const auto host = stored("credential-hosts", call, "host");
        // Hosts use their key version as the mark of what the caller saw; the request sends it as
        // expected_version.
        requireSeen(host, call, "expected_version", "key_version");
        return changed("credential-hosts", host, {{"revoked", true}, {"state", "revoked"}}, "host_revoked");
    });
}

// The connection must exist, use "imap", be active and be saved. Every failure gives the same
// conflict, and a missing field counts as a failure.
void OversightRoutes::requireImapConnection(const QString &connectionId)
{
    const auto connection = m_oversight.record("credential-connections", connectionId);
    if (!connection || connection->value("provider").toString() != "imap" ||
        connection->value("state").toString() != "active" || !connection->value("saved").toBool())
        throw DomainRefusal::conflict("connection", "连接不可用");
}

// Creates a record under an id chosen by the client, so that a request can be repeated. The first
// call claims the id and stores the record at revision 1; a repeat whose claim is accepted finds
// that record and returns it without adding another.
QJsonObject OversightRoutes::createMailRecord(const QString &tab, const DomainCall &call, QJsonObject record)
{
    const QString id = call.text("id");
    if (!isClientId(id))
        throw DomainRefusal::badRequest("字段 id 无效");
    // The claim is made with the raw request body and must precede the lookup, so that a refused
    // claim never returns the earlier record.
    if (!m_oversight.claimId(id, call.request.body))
        throw DomainRefusal::conflict("id_reused", "编号已被使用");
    // Returned as it stands now: a job paused since its creation comes back paused, at its raised
    // revision.
    if (const auto earlier = m_oversight.record(tab, id))
        return *earlier;
    // Set last so that they win over fields of the same name in the body.
    record.insert("id", id);
    record.insert("revision", 1);
    record.insert("state", "active");
    m_oversight.addRecord(tab, record);
    return record;
}

void OversightRoutes::addMail()
{
    m_routes.add("POST", "/mail-rules", [this, self = shared_from_this()](const DomainCall &call) {
        // This and the checks below run before createMailRecord, so a refused rule leaves its id
        // unclaimed.
        requireImapConnection(call.text("connection_id"));
        requireFuture(call, "expires_at");
        // A missing template becomes an empty object, which has no recipients and so fails the
        // range check next.
        const auto templ = call.optionalObject("template").value_or(QJsonObject());
        const auto to = templ.value("to").toArray();
        requireRange(to.size(), 1, kMostRecipients, "template.to");
        for (const auto &address : to) {
            // An entry has to be a string containing "@"; nothing more is asked of an address
            // here.
            if (!address.isString() || !address.toString().contains('@'))
                throw DomainRefusal::badRequest("收件人地址无效");
        }
        if (templ.value("subject").toString().isEmpty() || templ.value("body").toString().isEmpty())
            throw DomainRefusal::badRequest("主题和正文不能为空");
        requireRange(call.integer("daily_limit"), 1, kMostDailySends, "daily_limit");
        QJsonObject rule = call.body;
        return createMailRecord("mail-rules", call, rule);
    });

    m_routes.add("POST", "/mail-jobs", [this, self = shared_from_this()](const DomainCall &call) {
        requireImapConnection(call.text("connection_id"));
        requireFuture(call, "expires_at");
        requireRange(call.integer("interval_seconds"), kShortestIntervalSeconds, kLongestIntervalSeconds,
                     "interval_seconds");
        const QString action = call.text("action");
        // The action decides which further fields count: sending needs a rule, searching needs a
        // lookback and a query. Any other action is refused.
        if (action == "mail.send") {
            // The rule must be active and made for the same connection as the job; a rule of
            // another connection is refused like a missing one.
            const auto rule = m_oversight.record("mail-rules", call.text("rule_id"));
            if (!rule || rule->value("state").toString() != "active" ||
                rule->value("connection_id").toString() != call.text("connection_id"))
                throw DomainRefusal::conflict("rule", "规则不可用");
        } else if (action == "mail.search") {
            requireRange(call.integer("lookback_days"), 1, kMostLookbackDays, "lookback_days");
            const auto query = call.optionalObject("query").value_or(QJsonObject());
            // Either field is enough, so a search by sender alone passes while one with neither is
            // refused.
            if (query.value("from").toString().isEmpty() && query.value("subject").toString().isEmpty())
                throw DomainRefusal::badRequest("请限定发件人或主题");
        } else {
            throw DomainRefusal::badRequest("字段 action 无效");
        }
        QJsonObject job = call.body;
        // Replaces any value sent by the caller, making a new job due at once. A repeated request
        // gets the stored record, so its own fresh time is discarded.
        job.insert("next_run_at", formatTime(now()));
        return createMailRecord("mail-jobs", call, job);
    });

    m_routes.add("POST", "/mail-rules/{rule}/revoke", [this, self = shared_from_this()](const DomainCall &call) {
        const auto rule = stored("mail-rules", call, "rule");
        // Must precede the change, which raises the revision: a second revoke that still names the
        // old revision is refused.
        requireSeen(rule, call, "expected_revision", "revision");
        return changed("mail-rules", rule, {{"state", "revoked"}}, "grant_revoked");
    });

    // The first entry spells out std::pair so that the element type can be deduced; the others
    // then convert to it. The states are string literals, so the pointers captured by the handlers
    // stay valid after the loop.
    for (const auto &[verb, state] : {std::pair("pause", "paused"), {"resume", "active"}, {"cancel", "cancelled"}}) {
        m_routes.add("POST", QString("/mail-jobs/{job}/") + verb,
                     [this, self = shared_from_this(), state](const DomainCall &call) {
                         const auto job = stored("mail-jobs", call, "job");
                         requireSeen(job, call, "expected_revision", "revision");
                         // Cancelling is final: pause, resume and another cancel are all refused.
                         // Between the other states any move is allowed, even to the state the job
                         // is already in.
                         if (job.value("state").toString() == "cancelled")
                             throw DomainRefusal::conflict("cancelled", "任务已取消");
                         return changed("mail-jobs", job, {{"state", state}}, "execution_started");
                     });
    }
}

void OversightRoutes::addConnections()
{
    for (const auto &[verb, state] : {std::pair("reauthorize", "reauth_required"), {"disconnect", "disconnected"}}) {
        m_routes.add("POST", QString("/credential-connections/{connection}/") + verb,
                     [this, self = shared_from_this(), state](const DomainCall &call) {
                         const auto connection = stored("credential-connections", call, "connection");
                         requireSeen(connection, call, "expected_version", "credential_version");
                         QJsonObject changes{{"state", state}};
                         // Only disconnecting leaves cleanup pending. The state is a plain
                         // character pointer, so it is wrapped in QString to compare text and not
                         // addresses.
                         if (QString(state) == "disconnected")
                             changes.insert("cleanup_state", "pending");
                         return changed("credential-connections", connection, changes,
                                        QString(state) == "disconnected" ? "connection_disconnected"
                                                                         : "connection_reauth_required");
                     });
    }
}

void OversightRoutes::addConversationStrips()
{
    m_routes.add("GET", "/conversations/{conversation}/activity",
                 [this, self = shared_from_this()](const DomainCall &call) {
                     m_conversations.requireMember(call.param("conversation"), call.callerId);
                     auto reply = listOf(m_oversight.activity(call.param("conversation")));
                     // Added beside the list, and taken after the activity was read, so it is
                     // never earlier than that reading.
                     reply.insert("server_time", formatTime(now()));
                     return reply;
                 });

    m_routes.add("GET", "/conversations/{conversation}/attachment-capabilities",
                 [this, self = shared_from_this()](const DomainCall &call) {
                     // Must come before the capabilities are read, so that a caller outside the
                     // conversation learns nothing of them.
                     m_conversations.requireMember(call.param("conversation"), call.callerId);
                     return listOf(m_oversight.capabilities(call.param("conversation")));
                 });
}

void OversightRoutes::addInvitations()
{
    m_routes.add("POST", "/agent-invitations", [this, self = shared_from_this()](const DomainCall &call) {
        if (!isAdmin(m_directory, call.callerId))
            throw DomainRefusal::forbidden("仅组织管理员可以创建邀请码");
        const QString name = call.text("display_name");
        // Surrounding spaces are refused, not trimmed away: "Ann " fails because its trimmed form
        // differs, and so does a name made only of spaces.
        if (name.trimmed() != name || name.isEmpty() || name.size() > kLongestAgentName)
            throw DomainRefusal::badRequest("名称无效");
        const QString organizationId = m_directory.organizationOf(call.callerId);
        // Leaving the department out is fine, but an empty id is looked up like any other, unlike
        // when a member's department is changed.
        if (const auto department = call.optionalText("department_id");
            department && !m_directory.hasDepartment(organizationId, *department))
            throw DomainRefusal::badRequest("部门不存在");
        const QString token = "inv_" + m_oversight.madeUp("code");
        QJsonObject invitation{{"id", m_oversight.madeUp("agent-invitation")},
                               {"skill_url", "https://weilan.example/agents/join.md"},
                               {"invite_token", token},
                               {"server_url", "https://weilan.example"},
                               {"expires_at", formatTime(now().addSecs(AgentOversight::kInvitationHours * 3600))}};
        // A separate copy, so the request body is remembered with the stored invitation but does
        // not appear in the reply.
        QJsonObject kept = invitation;
        kept.insert("request", call.body);
        m_oversight.invitations().append(kept);
        return invitation;
    });
}

} // namespace

// One object registers all the oversight routes now, and the handlers run later. The local pointer
// ends with this function, which is why the object has to be made by make_shared and not placed on
// the stack.
void addOversightRoutes(DomainRoutes &routes, ServiceDomain &domain)
{
    // The handlers keep it alive.
    const auto oversight = std::make_shared<OversightRoutes>(routes, domain);
    oversight->addRequests();
    oversight->addAssignments();
    oversight->addLists();
    oversight->addGrantsAndSessions();
    oversight->addContactsAndHosts();
    oversight->addMail();
    oversight->addConnections();
    oversight->addConversationStrips();
    oversight->addInvitations();
}

} // namespace dravik::standin
