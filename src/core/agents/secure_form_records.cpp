/*
 * Gives a credential form's values in the order its host signed them, compares a trust record with
 * the form it speaks for, and writes a sealed answer as JSON. Values stay raw until a text form is
 * needed, so the comparisons see JSON types as well as contents.
 */
#include "core/agents/secure_form_records.h"

#include "core/agents/authorization_fields.h"

namespace dravik {

namespace {

// The order is part of the signature: adding, dropping or moving a name changes the signed bytes,
// and forms signed with the old list no longer verify.
const char *const kSignedKeys[] = {"protocol_version",
                                   "id",
                                   "org_id",
                                   "agent_id",
                                   "owner_id",
                                   "host_id",
                                   "key_version",
                                   "authorization_session_id",
                                   "authorization_request_id",
                                   "invocation_id",
                                   "operation_digest",
                                   "conversation_id",
                                   "connection_id",
                                   "credential_version",
                                   "schema",
                                   "schema_digest",
                                   "title",
                                   "target",
                                   "purpose",
                                   "public_key",
                                   "expires_unix"};

} // namespace

// Appends one value for each name even when the form lacks it, so later values keep their places.
QList<QJsonValue> CredentialForm::signedValues() const
{
    QList<QJsonValue> values;
    for (const char *key : kSignedKeys)
        values.append(value(key));
    return values;
}

// Uses the same text conversion as the signed bytes, so a signed field such as the target reads as
// it was signed.
QString CredentialForm::shown(const char *key) const
{
    return authorizationText(value(key));
}

OrderedJson SealedInput::json() const
{
    return OrderedJson{{"public_key", publicKey}, {"nonce", nonce}, {"ciphertext", ciphertext}};
}

bool CredentialFormTrust::vouchesFor(const CredentialForm &form, const QString &fingerprint,
                                     const QString &userId) const
{
    // The fields that must equal the form's own.
    static const char *const hostFields[] = {"signing_key", "host_id", "key_version", "agent_id", "org_id"};
    // The fingerprint is compared with the caller's argument, not with the one the form claims.
    if (value("authority") != kAdminPairing || value("form_id") != form.id() || value("fingerprint") != fingerprint ||
        value("owner_id") != userId)
        return false;
    for (const char *key : hostFields) {
        // Raw values are compared, so a key_version of 3 does not equal the text "3".
        if (value(key) != form.json().value(QLatin1StringView(key)))
            return false;
    }
    return true;
}

} // namespace dravik
