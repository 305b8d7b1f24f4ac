// The primitives under secure forms, each one call into OpenSSL: Ed25519 verification, and sealing to an X25519
// key with a fresh ephemeral key, HKDF-SHA256 and AES-256-GCM.
#pragma once

#include "core/agents/secure_form_records.h"

#include <QByteArray>

namespace dravik::sealing {

inline constexpr qsizetype kKeyBytes = 32;
inline constexpr qsizetype kSignatureBytes = 64;
inline constexpr qsizetype kNonceBytes = 12;
inline constexpr qsizetype kTagBytes = 16;

bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);

// The context is both the HKDF info and the associated data. Fails with a FormatError when the host's key is of
// low order (the shared secret would be all zeros), and with a StateError when OpenSSL fails.
SealedInput encrypt(const QByteArray &hostKey, const QByteArray &plaintext, const QByteArray &context);

// Overwrites the bytes in place, in a way the compiler may not leave out.
void wipe(QByteArray &bytes);

} // namespace dravik::sealing
