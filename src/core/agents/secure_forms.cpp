/*
 * Checks credential forms and secure input requests, and seals the person's answer to the key they
 * carry. A form goes through compatibility, schema digest, fingerprint and signature before its
 * values are checked and sealed; a secure input request has only its protocol checked first. Both
 * paths meet in seal, with a context that ties the ciphertext to its form or request. Refusals are
 * thrown as FormatError with a code, and the transport check is a separate call.
 */
#include "core/agents/secure_forms.h"

#include "base/errors.h"
#include "core/agents/authorization_fields.h"
#include "core/agents/sealing.h"
#include "core/api/api.h"

#include <QUrl>

namespace dravik {

namespace {

// The first text of the signed bytes, so it must match the host's label exactly.
const QString kSignedLabel = "velmaro-credential-form-v2";
const QByteArray kFirstContext = "velmaro-secure-input-v1:";
const QByteArray kSecondContext = "velmaro-secure-input-v2:";
constexpr qint64 kMillisecondsPerSecond = 1000;

// The digested list is the schema's name followed by its fields, and its order matters, since it
// is hashed. A key that is accepted but not among the required texts may be left out.
struct SchemaRules {
    QStringList digested;
    QStringList accepted;
    QStringList requiredTexts;
};

// An unknown schema gives nothing, which requireCompatible turns into a refusal.
std::optional<SchemaRules> schemaRules(const QJsonValue &schema)
{
    if (schema == credential_schema::kPasswordPair)
        return SchemaRules{{"password_pair", "username", "password", "save_connection"},
                           {"username", "password", "save_connection"},
                           {"username", "password"}};
    if (schema == credential_schema::kApiKey)
        return SchemaRules{{"api_key", "value", "save_connection"}, {"value", "save_connection"}, {"value"}};
    if (schema == credential_schema::kOtp)
        return SchemaRules{{"otp", "value"}, {"value"}, {"value"}};
    return std::nullopt;
}

// A form without a whole-number expiry counts as closed. With an expiry of 1000, it is open at
// 999.9 seconds, which is cut to 999, and closed at 1000.
bool isFormOpen(const CredentialForm &form)
{
    const auto expires = form.expiresUnix();
    // In whole seconds, as the form gives it, so that no expiry overflows.
    return expires && now().toMSecsSinceEpoch() / kMillisecondsPerSecond < *expires;
}

void requireCompatible(const CredentialForm &form)
{
    // The protocol is compared as a JSON value, so the text "2" does not pass for the number.
    const bool compatible = form.protocolVersion() == QJsonValue(CredentialForm::kProtocol) && form.brokerVerified() &&
                            schemaRules(form.json().value("schema")) && isFormOpen(form);
    if (!compatible)
        throw FormatError(secure_form_error::kIncompatible);
}

// Refuses unknown keys, repeated keys and wrong types in one pass, then looks for missing ones. A
// password pair without save_connection passes; one without a password does not.
void requireValues(const SchemaRules &rules, const CredentialValues &values)
{
    QStringList seen;
    for (const auto &[key, value] : values) {
        const bool known = rules.accepted.contains(key) && !seen.contains(key);
        const bool typed = key == "save_connection" ? value.isBool() : value.isString();
        if (!known || !typed)
            throw FormatError(secure_form_error::kFields);
        seen.append(key);
    }
    for (const QString &required : rules.requiredTexts) {
        if (!seen.contains(required))
            throw FormatError(secure_form_error::kFields);
    }
}

// P is the plaintext's buffer; it is overwritten once it is sealed.
SealedInput seal(const QJsonValue &publicKey, QByteArray plaintext, const QByteArray &context)
{
    // The limit counts bytes, not characters, as the text is already encoded here.
    if (plaintext.isEmpty() || plaintext.size() > kMaxSealedBytes || plaintext.contains('\0'))
        throw FormatError(secure_form_error::kLength);
    const QByteArray hostKey = decodeStrictBase64(publicKey);
    if (hostKey.size() != sealing::kKeyBytes)
        throw FormatError(secure_form_error::kKey);
    SealedInput sealed = sealing::encrypt(hostKey, plaintext, context);
    sealing::wipe(plaintext);
    return sealed;
}

} // namespace

// Accepts only the canonical spelling of the bytes. An empty text decodes to no bytes, so callers
// check the length they need.
QByteArray decodeStrictBase64(const QJsonValue &value)
{
    if (!value.isString())
        throw FormatError(secure_form_error::kBase64);
    const QByteArray text = value.toString().toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again catches spellings that a decoder may let through: "QUI=" and "QUJ=" can both
    // decode to "AB", but only the first is what "AB" encodes to.
    if (!decoded || decoded.decoded.toBase64() != text)
        throw FormatError(secure_form_error::kBase64);
    return decoded.decoded;
}

QByteArray credentialFormSignedBytes(const CredentialForm &form)
{
    QStringList texts{kSignedLabel};
    for (const QJsonValue &value : form.signedValues())
        texts.append(authorizationText(value));
    return authorizationFields(texts);
}

QString verifyCredentialForm(const CredentialForm &form)
{
    requireCompatible(form);
    // Has a value here, because requireCompatible has already refused unknown schemas.
    const auto rules = schemaRules(form.json().value("schema"));
    if (form.schemaDigest() != QJsonValue(authorizationHash(authorizationFields(rules->digested))))
        throw FormatError(secure_form_error::kSchemaMismatch);
    const QByteArray signingKey = decodeStrictBase64(form.signingKey());
    const QString fingerprint = authorizationHash(signingKey);
    const QByteArray signature = decodeStrictBase64(form.signature());
    // The form's fingerprint must be the hash of its own signing key. The one returned is computed
    // here, and is the kind of value CredentialFormTrust::vouchesFor expects.
    if (signingKey.size() != sealing::kKeyBytes || form.fingerprint() != QJsonValue(fingerprint) ||
        !sealing::verifyEd25519(signingKey, credentialFormSignedBytes(form), signature))
        throw FormatError(secure_form_error::kSignature);
    return fingerprint;
}

SealedInput sealCredentialInput(const CredentialForm &form, const CredentialValues &values)
{
    // Verifies again at the moment of sealing, so a form that has expired since it was shown is
    // refused.
    verifyCredentialForm(form);
    requireValues(*schemaRules(form.json().value("schema")), values);
    OrderedJson plaintext;
    for (const auto &[key, value] : values)
        plaintext.set(key, value);
    // Hashing the signed bytes into the context means that a change to any signed field gives a
    // different key, and the host can open the answer only for the very form it signed.
    const QByteArray context = kSecondContext + authorizationHash(credentialFormSignedBytes(form)).toUtf8();
    return seal(form.publicKey(), plaintext.bytes(), context);
}

SealedInput sealSecureInput(const SecureInputRequest &request, const QString &text)
{
    const QJsonValue protocol = request.protocolVersion();
    // A request without a protocol version is accepted as the first protocol; any other value than
    // the number 1 is refused.
    if (!protocol.isUndefined() && protocol != QJsonValue(SecureInputRequest::kProtocol))
        throw FormatError(secure_form_error::kProtocol);
    const QByteArray context = kFirstContext + authorizationText(request.idValue()).toUtf8();
    return seal(request.publicKey(), text.toUtf8(), context);
}

// Allows https to any host, and plain http only when the service runs on this machine.
void requireSecureInputTransport(const Api &api)
{
    const QUrl uri = api.uri(ApiPath("secure-inputs"));
    if (uri.scheme() == "https")
        return;
    // QUrl gives an IPv6 host without its brackets, hence the bare "::1".
    static const QStringList loopback{"localhost", "127.0.0.1", "::1"};
    if (uri.scheme() == "http" && loopback.contains(uri.host()))
        return;
    throw FormatError(secure_form_error::kTransport);
}

} // namespace dravik
