/*
 * Reads an authorization request, its operation and its task session from the service's JSON, and
 * builds the body that answers the request. The reply yields request and session apart, and
 * authorizationDecision() needs both: it echoes the request's version and digest and the session's
 * id. Where a field serves both logic and display it has two getters, as with id() and idText() or
 * expiresAt() and expiresAtText().
 */
#include "core/agents/authorization_request.h"

#include "base/ids.h"

namespace dravik {

namespace {

// A missing key reaches json::textForm as an undefined value, since QJsonObject::value() does not
// fail on it.
QString textFormOf(const QJsonObject &object, const char *key)
{
    return json::textForm(object.value(QLatin1StringView(key)));
}

} // namespace

QString AuthorizationOperation::adapter() const
{
    return textFormOf(json(), "adapter");
}

QString AuthorizationOperation::action() const
{
    return textFormOf(json(), "action");
}

QString AuthorizationOperation::resource() const
{
    return textFormOf(json(), "resource");
}

QString AuthorizationOperation::resourceVersion() const
{
    return textFormOf(json(), "resource_version");
}

QString AuthorizationOperation::constraintsDigest() const
{
    return textFormOf(json(), "constraints_digest");
}

QString AuthorizationOperation::display() const
{
    return textFormOf(json(), "display");
}

QString AuthorizationRequestRecord::id() const
{
    return text("id");
}

QString AuthorizationRequestRecord::state() const
{
    return text("state");
}

AuthorizationOperation AuthorizationRequestRecord::operation() const
{
    return record<AuthorizationOperation>("operation");
}

// The digest as the service sent it. The free function operationDigest() is the one that computes
// a digest from an operation object.
QString AuthorizationRequestRecord::operationDigest() const
{
    return text("operation_digest");
}

QString AuthorizationRequestRecord::authorizationSessionId() const
{
    return text("authorization_session_id");
}

// Left as raw JSON, so that authorizationDecision() sends it back as expected_version with its
// type unchanged, be it a number or a string.
QJsonValue AuthorizationRequestRecord::version() const
{
    return value("version");
}

QStringList AuthorizationRequestRecord::supportedScopes() const
{
    return texts("supported_scopes");
}

QString AuthorizationRequestRecord::expiresAtText() const
{
    return textFormOf(json(), "expires_at");
}

std::optional<QDateTime> AuthorizationRequestRecord::expiresAt() const
{
    return time("expires_at");
}

// Request and session are separate optionals, so a caller has to test both before using them
// together.
std::optional<AuthorizationRequestRecord> AuthorizationRequestReply::request() const
{
    return optionalRecord<AuthorizationRequestRecord>("request");
}

std::optional<AuthorizationSessionRecord> AuthorizationRequestReply::session() const
{
    return optionalRecord<AuthorizationSessionRecord>("session");
}

QString AuthorizationSessionRecord::id() const
{
    return text("id");
}

QString AuthorizationSessionRecord::idText() const
{
    return textFormOf(json(), "id");
}

QString AuthorizationSessionRecord::conversationId() const
{
    return text("conversation_id");
}

QString AuthorizationSessionRecord::ownerId() const
{
    return text("owner_id");
}

QString AuthorizationSessionRecord::agentId() const
{
    return textFormOf(json(), "agent_id");
}

QString AuthorizationSessionRecord::hostId() const
{
    return textFormOf(json(), "host_id");
}

QString AuthorizationSessionRecord::state() const
{
    return text("state");
}

std::optional<QDateTime> AuthorizationSessionRecord::idleExpiresAt() const
{
    return time("idle_expires_at");
}

std::optional<QDateTime> AuthorizationSessionRecord::expiresAt() const
{
    return time("expires_at");
}

QString AuthorizationSessionRecord::expiresAtText() const
{
    return textFormOf(json(), "expires_at");
}

const QList<AuthorizationScope> &authorizationScopes()
{
    // A function-local static, so the returned reference stays valid after the call.
    static const QList<AuthorizationScope> scopes = {
        {"once", "本次允许"},
        {"session", "本次会话允许"},
        {"persistent", "一直允许"},
    };
    return scopes;
}

QString authorizationStateLabel(const QString &state)
{
    static const QHash<QString, QString> labels = {
        {"pending", "待批准"}, {"approved", "已批准，执行结果另行确认"}, {"denied", "已拒绝"}, {"cancelled", "已取消"},
        {"expired", "已过期"},
    };
    // A state without a label is shown as it came.
    return labels.value(state, state);
}

// The session id is taken from `session`, not from the request's own authorization_session_id, so
// the caller must pass a pair that belongs together.
OrderedJson authorizationDecision(const AuthorizationRequestRecord &request, const AuthorizationSessionRecord &session,
                                  const QString &scope)
{
    // Without its hyphens, a UUID of 36 characters becomes 32 hex digits.
    QString decisionId = newUuid();
    decisionId.remove('-');
    // Scope "once" gives decision "allow" with that scope; an empty scope gives "deny", and the
    // empty scope is still sent. Both digest fields carry the request's own digest.
    return OrderedJson{
        {"expected_version", request.version()},
        {"operation_digest", request.operationDigest()},
        {"approved_scope_digest", request.operationDigest()},
        {"authorization_session_id", session.id()},
        {"decision", scope.isEmpty() ? "deny" : "allow"},
        {"scope", scope},
        {"client_decision_id", decisionId.toLower()},
    };
}

} // namespace dravik
