// What an agent asks its task session's owner to allow: the request and its session as the service sends them, the
// labels of a request's states, and the decision body the owner posts. A decision body is made once and re-sent
// unchanged, so that the service can recognise a decision whose earlier post did arrive.
#pragma once

#include "base/json.h"
#include "base/record.h"

namespace dravik {

// The operation an agent wants to perform; every value is read in its text form, as the digest takes it.
class AuthorizationOperation : public Record {
public:
    using Record::Record;

    QString adapter() const;
    QString action() const;
    QString resource() const;
    QString resourceVersion() const;
    QString constraintsDigest() const;
    QString display() const;
};

class AuthorizationRequestRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    QString state() const;
    AuthorizationOperation operation() const;
    QString operationDigest() const;
    QString authorizationSessionId() const;
    QJsonValue version() const;
    QStringList supportedScopes() const;
    // In its text form, as shown.
    QString expiresAtText() const;
    std::optional<QDateTime> expiresAt() const;
};

class AuthorizationSessionRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    // In its text form, as shown.
    QString idText() const;
    QString conversationId() const;
    QString ownerId() const;
    QString agentId() const;
    QString hostId() const;
    QString state() const;
    std::optional<QDateTime> idleExpiresAt() const;
    std::optional<QDateTime> expiresAt() const;
    QString expiresAtText() const;
};

// The service's answer to reading one request: the request with the task session it belongs to.
class AuthorizationRequestReply : public Record {
public:
    using Record::Record;

    // Nothing when the answer lacks the request or its session.
    std::optional<AuthorizationRequestRecord> request() const;
    std::optional<AuthorizationSessionRecord> session() const;
};

struct AuthorizationScope {
    QString scope;
    QString label;
};

// The scopes an owner may allow, in the order their buttons stand.
const QList<AuthorizationScope> &authorizationScopes();

QString authorizationStateLabel(const QString &state);

// A denial when the scope is empty; client_decision_id is drawn here, once.
OrderedJson authorizationDecision(const AuthorizationRequestRecord &request, const AuthorizationSessionRecord &session,
                                  const QString &scope);

} // namespace dravik
