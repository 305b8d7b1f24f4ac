// An agent host for the tests, written apart from the client on Node's own crypto (agent_host.mjs): it makes its
// keys, signs the credential forms the client must accept, and opens what the client sealed.
#pragma once

#include <QJsonObject>
#include <QString>

namespace dravik::test {

class AgentHost {
public:
    // Makes a sealing key pair and a signing key pair.
    AgentHost();

    // Each raw 32-byte public key in Base64.
    QString sealingKey() const { return m_sealing.value("public").toString(); }
    QString signingKey() const { return m_signing.value("public").toString(); }

    // The form with its schema_digest (unless it has one), signing_key, fingerprint and signature.
    QJsonObject sign(const QJsonObject &form) const;
    // A pending, broker-verified credential form of the schema, signed, valid for ten minutes from now.
    QJsonObject credentialForm(const QString &schema, const QString &id, const QString &conversationId,
                               const QString &ownerId) const;
    // A pending, broker-verified protocol-1 request for the host's sealing key.
    QJsonObject secureInputRequest(const QString &id, const QString &conversationId) const;

    // The plaintext of a sealed body, opened as the host of the form or request does.
    QString openCredential(const QJsonObject &sealed, const QJsonObject &form) const;
    QString openSecureInput(const QJsonObject &sealed, const QJsonObject &request) const;

private:
    static QJsonObject run(const QJsonObject &request);

    QJsonObject m_sealing;
    QJsonObject m_signing;
};

} // namespace dravik::test
