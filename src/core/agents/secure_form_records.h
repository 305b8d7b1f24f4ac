// Typed views of what an agent host asks through the service: a protocol-2 credential form, a protocol-1 secure
// input request, the trust the service vouches for a form's host, and the sealed answer the client posts back.
#pragma once

#include "base/record.h"

namespace dravik {

namespace secure_state {
inline const QString kPending = "pending";
inline const QString kSubmitted = "submitted";
inline const QString kConsuming = "consuming";
inline const QString kCompleted = "completed";
inline const QString kFailed = "failed";
inline const QString kCancelled = "cancelled";
inline const QString kExpired = "expired";
} // namespace secure_state

namespace credential_schema {
inline const QString kPasswordPair = "password_pair";
inline const QString kApiKey = "api_key";
inline const QString kOtp = "otp";
} // namespace credential_schema

class CredentialForm : public Record {
public:
    using Record::Record;

    static constexpr qint64 kProtocol = 2;

    QString id() const { return text("id"); }
    QString conversationId() const { return text("conversation_id"); }
    QString ownerId() const { return text("owner_id"); }
    QString schema() const { return text("schema"); }
    QString title() const { return text("title"); }
    QString state() const { return text("state"); }
    // Only a whole number is a deadline.
    std::optional<qint64> expiresUnix() const { return json::integer(value("expires_unix")); }
    bool brokerVerified() const { return flag("broker_verified"); }
    // The raw values, for the checks that must see their JSON types.
    QJsonValue protocolVersion() const { return value("protocol_version"); }
    QJsonValue schemaDigest() const { return value("schema_digest"); }
    QJsonValue publicKey() const { return value("public_key"); }
    QJsonValue signingKey() const { return value("signing_key"); }
    QJsonValue fingerprint() const { return value("fingerprint"); }
    QJsonValue signature() const { return value("signature"); }
    // The values the host signed, after the form's own label, in the signed order.
    QList<QJsonValue> signedValues() const;
    // As shown to the person, in their text forms; a missing value reads "null".
    QString shownTarget() const { return shown("target"); }
    QString shownPurpose() const { return shown("purpose"); }
    QString shownHostId() const { return shown("host_id"); }
    QString shownSessionId() const { return shown("authorization_session_id"); }
    QString shownState() const { return shown("state"); }

private:
    QString shown(const char *key) const;
};

// What the service says about the host of a form; each field must equal the form's.
class CredentialFormTrust : public Record {
public:
    using Record::Record;

    static inline const QString kAdminPairing = "platform_admin_pairing";

    // Vouched for by the administrator's pairing, for this form, this key's fingerprint and this person, and equal to
    // the form in every field of its host.
    bool vouchesFor(const CredentialForm &form, const QString &fingerprint, const QString &userId) const;
};

class SecureInputRequest : public Record {
public:
    using Record::Record;

    static constexpr qint64 kProtocol = 1;

    QString id() const { return text("id"); }
    QJsonValue idValue() const { return value("id"); }
    QString conversationId() const { return text("conversation_id"); }
    bool brokerVerified() const { return flag("broker_verified"); }
    std::optional<QString> state() const { return optionalText("state"); }
    QString title() const { return text("title"); }
    QString purpose() const { return text("purpose"); }
    QString target() const { return text("target"); }
    QJsonValue protocolVersion() const { return value("protocol_version"); }
    QJsonValue publicKey() const { return value("public_key"); }
};

// The body of a submission: the ephemeral key, the nonce and the ciphertext with its tag, each in Base64.
struct SealedInput {
    QString publicKey;
    QString nonce;
    QString ciphertext;

    OrderedJson json() const;
    friend bool operator==(const SealedInput &, const SealedInput &) = default;
};

} // namespace dravik
