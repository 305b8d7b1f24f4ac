// What agents ask people for through the stand-in service: protocol-1 secure-input requests and protocol-2
// credential forms, with the trust the service vouches for a form's host, and the sealed answers people post. Only
// members of the request's conversation see it; only a form's owner answers it. A sealed answer must be exactly its
// three Base64 keys of the right sizes, and an answer is taken once: the same bytes again are answered alike, other
// bytes are refused.
#pragma once

#include "support/service/domain_routes.h"

#include <QHash>

namespace dravik::standin {

class Conversations;

class AgentInputs {
public:
    explicit AgentInputs(Conversations &conversations);

    void addRoutes(DomainRoutes &routes);

    // Replaces one of the same id.
    void putSecureInput(const QJsonObject &request);
    // The trust as the service would vouch it for a signed form.
    void putCredentialForm(const QJsonObject &form);
    void putCredentialForm(const QJsonObject &form, const QJsonObject &trust);

    QJsonObject secureInput(const QString &id) const { return m_secureInputs.value(id); }
    QJsonObject credentialForm(const QString &id) const { return m_credentialForms.value(id); }
    void setSecureInputState(const QString &id, const QString &state);

    // The accepted answer's body as it arrived, or nothing.
    QByteArray submission(const QString &id) const { return m_submissions.value(id); }

    static QJsonObject trustFor(const QJsonObject &form);

private:
    QJsonObject visibleRequest(const QHash<QString, QJsonObject> &requests, const DomainCall &call) const;
    QJsonObject submit(QHash<QString, QJsonObject> &requests, const DomainCall &call);

    Conversations &m_conversations;
    QHash<QString, QJsonObject> m_secureInputs;
    QHash<QString, QJsonObject> m_credentialForms;
    QHash<QString, QJsonObject> m_trust;
    QHash<QString, QByteArray> m_submissions;
};

} // namespace dravik::standin
