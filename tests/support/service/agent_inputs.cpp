/*
 * Stores secure-input requests and credential forms by id and serves them over routes. Every route
 * first goes through visibleRequest(), which finds the request and checks membership. Both kinds
 * share submit(), which moves a request from "pending" to "submitted" and keeps the raw answer in
 * m_submissions.
 */
#include "support/service/agent_inputs.h"

#include "support/service/conversations.h"

namespace dravik::standin {

namespace {

const QStringList kSealedKeys{"public_key", "nonce", "ciphertext"};
constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kNonceBytes = 12;
constexpr qsizetype kTagBytes = 16;
const QStringList kTrustKeys{"fingerprint", "signing_key", "host_id", "key_version", "agent_id", "owner_id", "org_id"};

// Standard, padded Base64 only, of the given size; at least that size when `least` is set.
bool isBase64Of(const QJsonValue &value, qsizetype size, bool least = false)
{
    if (!value.isString())
        return false;
    const QByteArray text = value.toString().toLatin1();
    // Encoding the decoded bytes again must give the same text, which rules out other spellings of
    // the same bytes: "QR==" decodes to "A", but "A" encodes as "QQ==", so it is refused.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.toBase64() != text)
        return false;
    return least ? decoded.decoded.size() >= size : decoded.decoded.size() == size;
}

void requireSealed(const DomainCall &call)
{
    const QJsonObject &body = call.body;
    // Three entries in all and three valid named ones leave no room for an extra key; a missing
    // key fails as it is no string. The ciphertext needs at least 17 bytes, one more than
    // kTagBytes.
    const bool exact = body.size() == kSealedKeys.size() && isBase64Of(body.value("public_key"), kKeyBytes) &&
                       isBase64Of(body.value("nonce"), kNonceBytes) &&
                       isBase64Of(body.value("ciphertext"), kTagBytes + 1, true);
    if (!exact)
        throw DomainRefusal::badRequest("加密内容格式不正确");
}

} // namespace

AgentInputs::AgentInputs(Conversations &conversations)
    : m_conversations(conversations)
{
}

void AgentInputs::putSecureInput(const QJsonObject &request)
{
    m_secureInputs.insert(request.value("id").toString(), request);
}

void AgentInputs::putCredentialForm(const QJsonObject &form)
{
    putCredentialForm(form, trustFor(form));
}

void AgentInputs::putCredentialForm(const QJsonObject &form, const QJsonObject &trust)
{
    const QString id = form.value("id").toString();
    // Form and trust are kept apart, so a test can pair a form with a trust that does not match
    // it.
    m_credentialForms.insert(id, form);
    m_trust.insert(id, trust);
}

void AgentInputs::setSecureInputState(const QString &id, const QString &state)
{
    // The id must be known already, since the lookup would otherwise create a request holding
    // nothing but a state.
    m_secureInputs[id]["state"] = state;
}

QJsonObject AgentInputs::trustFor(const QJsonObject &form)
{
    QJsonObject trust{{"authority", "platform_admin_pairing"}, {"form_id", form.value("id")}};
    // A key that the form lacks is left out of the trust, because inserting an undefined value
    // removes the key.
    for (const QString &key : kTrustKeys)
        trust.insert(key, form.value(key));
    return trust;
}

QJsonObject AgentInputs::visibleRequest(const QHash<QString, QJsonObject> &requests, const DomainCall &call) const
{
    const auto found = requests.constFind(call.param("id"));
    if (found == requests.constEnd())
        throw DomainRefusal::notFound();
    m_conversations.requireMember(found->value("conversation_id").toString(), call.callerId);
    return *found;
}

// Checks run from visibility to owner to shape to state, so a malformed answer is a bad request
// even when the form is closed. A request without an owner_id can be answered by any member of its
// conversation.
QJsonObject AgentInputs::submit(QHash<QString, QJsonObject> &requests, const DomainCall &call)
{
    const QJsonObject request = visibleRequest(requests, call);
    if (request.contains("owner_id") && request.value("owner_id").toString() != call.callerId)
        throw DomainRefusal::forbidden("只有表单的所有者可以提交");
    requireSealed(call);
    const QString id = call.param("id");
    const QString state = request.value("state").toString();
    // Compares the raw bytes: the same JSON with other spacing is a different answer and meets the
    // conflict below.
    if (state == "submitted" && m_submissions.value(id) == call.request.body)
        return request;
    if (state != "pending")
        throw DomainRefusal::conflict("not_pending", "表单已不可提交");
    // Answers are kept by id alone, so a secure input and a credential form must not share an id.
    m_submissions.insert(id, call.request.body);
    requests[id]["state"] = "submitted";
    return requests[id];
}

// The handlers hold this object's address, so it must outlive the routes.
void AgentInputs::addRoutes(DomainRoutes &routes)
{
    routes.add("GET", "/secure-inputs/{id}",
               [this](const DomainCall &call) { return visibleRequest(m_secureInputs, call); });
    routes.add("POST", "/secure-inputs/{id}/submit",
               [this](const DomainCall &call) { return submit(m_secureInputs, call); });
    routes.add("POST", "/secure-inputs/{id}/cancel", [this](const DomainCall &call) {
        const QJsonObject request = visibleRequest(m_secureInputs, call);
        if (!call.body.isEmpty())
            throw DomainRefusal::badRequest("撤销请求不带内容");
        const QString state = request.value("state").toString();
        // A submitted request can still be cancelled, and its stored answer stays; a second cancel
        // is refused.
        if (state != "pending" && state != "submitted")
            throw DomainRefusal::conflict("not_open", "请求已结束");
        setSecureInputState(call.param("id"), "cancelled");
        return secureInput(call.param("id"));
    });
    routes.add("GET", "/credential-inputs/{id}",
               [this](const DomainCall &call) { return visibleRequest(m_credentialForms, call); });
    routes.add("GET", "/credential-inputs/{id}/trust", [this](const DomainCall &call) {
        // Called only for its refusals; the trust was stored along with the form.
        visibleRequest(m_credentialForms, call);
        return m_trust.value(call.param("id"));
    });
    routes.add("POST", "/credential-inputs/{id}/submit",
               [this](const DomainCall &call) { return submit(m_credentialForms, call); });
}

} // namespace dravik::standin
