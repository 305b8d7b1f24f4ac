// Verifying an agent host's credential form and sealing what a person types for that host. A form is signed with
// the host's Ed25519 key; an answer is sealed to the host's X25519 key with a fresh ephemeral key, HKDF-SHA256 and
// AES-256-GCM, bound to the form by the context used as both HKDF info and associated data. No key is built in and
// nothing is kept: every key arrives with its form. Failures are FormatErrors with the texts below.
#pragma once

#include "core/agents/secure_form_records.h"

#include <QJsonValue>

#include <utility>

namespace dravik {

class Api;

namespace secure_form_error {
inline const QString kIncompatible = "安全表单已失效或版本不兼容";
inline const QString kSchemaMismatch = "表单内容未通过验证";
inline const QString kSignature = "宿主签名未通过验证";
inline const QString kFields = "安全输入字段不正确";
inline const QString kProtocol = "安全表单需要新版加密通道";
inline const QString kLength = "请输入 1–16384 字节的内容";
inline const QString kKey = "安全表单无效";
inline const QString kTransport = "安全表单需要 HTTPS 连接";
inline const QString kBase64 = "安全表单的编码无效";
} // namespace secure_form_error

// The values a person typed into a credential form, in the order in which they are sealed.
using CredentialValues = QList<std::pair<QString, QJsonValue>>;

inline constexpr qsizetype kMaxSealedBytes = 16384;

QByteArray credentialFormSignedBytes(const CredentialForm &form);
// The signing key's fingerprint.
QString verifyCredentialForm(const CredentialForm &form);

// Verifies the form again first.
SealedInput sealCredentialInput(const CredentialForm &form, const CredentialValues &values);
SealedInput sealSecureInput(const SecureInputRequest &request, const QString &text);

// Secure forms go only over HTTPS, or over plain HTTP to this machine.
void requireSecureInputTransport(const Api &api);

// Standard, padded Base64 and nothing looser: no whitespace, no other alphabet, no stray bits.
QByteArray decodeStrictBase64(const QJsonValue &value);

} // namespace dravik
