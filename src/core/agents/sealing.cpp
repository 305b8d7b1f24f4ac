/*
 * Seals a plaintext to a host's X25519 key and checks Ed25519 signatures through OpenSSL. Sealing
 * makes a fresh key pair, derives a shared secret with the host's key, stretches that into an AES
 * key and encrypts under a random nonce; the public half travels with the result so that the host
 * can derive the same key. OpenSSL objects are held by owning pointers, and the secret and the key
 * sit in buffers wiped on scope exit. While sealing, failures are thrown; verification answers
 * false instead.
 */
#include "core/agents/sealing.h"

#include "base/errors.h"
#include "core/agents/secure_forms.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>

namespace dravik::sealing {

namespace {

const QString kFailed = "加密组件出错";

// The free function is a template argument, so the deleter holds no state; unique_ptr does not
// call it for a null pointer.
template <class T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *pointer) const { Free(pointer); }
};

using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using Kdf = std::unique_ptr<EVP_KDF, Deleter<EVP_KDF, EVP_KDF_free>>;
using KdfContext = std::unique_ptr<EVP_KDF_CTX, Deleter<EVP_KDF_CTX, EVP_KDF_CTX_free>>;

const auto *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Non-const data() detaches a shared array first, so writes through this pointer reach this array
// alone.
auto *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

// Callers compare with 1 themselves, because OpenSSL calls may report failure as 0 or as a
// negative number.
void require(bool done)
{
    if (!done)
        throw StateError(kFailed);
}

// Wiped when it goes out of scope, for the shared secret and the derived key.
class SecretBytes {
public:
    // The buffer gets its full size here, since OpenSSL writes into it in place. Copying is
    // disabled below so that no second holder of the bytes escapes the wipe.
    explicit SecretBytes(qsizetype size)
        : m_bytes(size, '\0')
    {
    }
    ~SecretBytes() { wipe(m_bytes); }
    Q_DISABLE_COPY_MOVE(SecretBytes)

    QByteArray &bytes() { return m_bytes; }

private:
    QByteArray m_bytes;
};

Key ephemeralKey()
{
    KeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr));
    require(context && EVP_PKEY_keygen_init(context.get()) == 1);
    // OpenSSL hands the new key over through a raw pointer, which the returned Key then owns.
    EVP_PKEY *made = nullptr;
    require(EVP_PKEY_keygen(context.get(), &made) == 1);
    return Key(made);
}

QByteArray publicBytes(const Key &key)
{
    QByteArray raw(kKeyBytes, '\0');
    // Goes in as the room available and comes back as the bytes written, hence the check of both
    // the result and the length.
    size_t length = raw.size();
    require(EVP_PKEY_get_raw_public_key(key.get(), bytes(raw), &length) == 1 && length == size_t(kKeyBytes));
    return raw;
}

// Fills the caller's buffer instead of returning the secret, so that it stays in memory that gets
// wiped. The buffer must already be kKeyBytes long.
void sharedSecret(const Key &own, const QByteArray &hostKey, QByteArray &secret)
{
    const Key peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytes(hostKey), hostKey.size()));
    require(bool(peer));
    KeyContext context(EVP_PKEY_CTX_new(own.get(), nullptr));
    require(context && EVP_PKEY_derive_init(context.get()) == 1);
    require(EVP_PKEY_derive_set_peer(context.get(), peer.get()) == 1);
    size_t length = secret.size();
    const bool derived = EVP_PKEY_derive(context.get(), bytes(secret), &length) == 1 && length == size_t(kKeyBytes);
    // A low-order point gives all zeros, which OpenSSL refuses too; the check says why.
    const QByteArray zeros(kKeyBytes, '\0');
    // A failed derivation is reported as a fault of the host's key, not of OpenSSL. CRYPTO_memcmp
    // takes the same time whatever the bytes are.
    if (!derived || CRYPTO_memcmp(secret.constData(), zeros.constData(), kKeyBytes) == 0)
        throw FormatError(secure_form_error::kKey);
}

void deriveKey(QByteArray &secret, const QByteArray &context, QByteArray &key)
{
    const Kdf kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    require(bool(kdf));
    const KdfContext derivation(EVP_KDF_CTX_new(kdf.get()));
    require(bool(derivation));
    // The parameter constructors take non-const pointers, hence this array and the copy of the
    // context. They store the pointers, so both must live until the derivation ends.
    char digest[] = "SHA256";
    QByteArray info = context;
    // Without a salt HKDF uses one of zeros, as long as the digest.
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, secret.data(), secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info.data(), info.size()),
        OSSL_PARAM_construct_end(),
    };
    // The size of the key buffer sets how many bytes HKDF produces: 32, as AES-256 needs.
    require(EVP_KDF_derive(derivation.get(), bytes(key), key.size(), parameters) == 1);
}

QByteArray encryptGcm(QByteArray &key, const QByteArray &nonce, const QByteArray &plaintext, const QByteArray &context)
{
    const CipherContext cipher(EVP_CIPHER_CTX_new());
    require(bool(cipher));
    require(EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1);
    // The nonce length has to be set before the nonce itself, which is why the cipher is
    // initialised in two steps.
    require(EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceBytes), nullptr) == 1);
    require(EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1);
    int length = 0;
    // With no output buffer the context is authenticated but not encrypted; this must come before
    // the plaintext.
    require(EVP_EncryptUpdate(cipher.get(), nullptr, &length, bytes(context), int(context.size())) == 1);
    // Ciphertext and tag share one buffer: a plaintext of 100 bytes gives 116, the last 16 being
    // the tag.
    QByteArray sealed(plaintext.size() + kTagBytes, '\0');
    require(EVP_EncryptUpdate(cipher.get(), bytes(sealed), &length, bytes(plaintext), int(plaintext.size())) == 1);
    int tail = 0;
    require(EVP_EncryptFinal_ex(cipher.get(), bytes(sealed) + length, &tail) == 1);
    // GCM does not pad, so the ciphertext is exactly as long as the plaintext and the tag starts
    // right behind it.
    require(length + tail == plaintext.size());
    // The tag exists only after the final step.
    require(EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes), bytes(sealed) + plaintext.size()) ==
            1);
    return sealed;
}

} // namespace

// Wrong sizes, an OpenSSL failure and a signature that does not match all give false; nothing is
// thrown.
bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    if (publicKey.size() != kKeyBytes || signature.size() != kSignatureBytes)
        return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(publicKey), publicKey.size()));
    const DigestContext context(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so no digest is named, and the message must be verified in one
    // call.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(message), message.size()) == 1;
}

// Each call makes its own key pair, so sealing the same plaintext twice gives unrelated results.
// In Base64 the key takes 44 characters and the nonce 16; a plaintext of 20 bytes becomes 36
// sealed bytes, or 48 characters.
SealedInput encrypt(const QByteArray &hostKey, const QByteArray &plaintext, const QByteArray &context)
{
    const Key own = ephemeralKey();
    SecretBytes secret(kKeyBytes);
    sharedSecret(own, hostKey, secret.bytes());
    SecretBytes key(kKeyBytes);
    deriveKey(secret.bytes(), context, key.bytes());
    QByteArray nonce(kNonceBytes, '\0');
    require(RAND_bytes(bytes(nonce), int(nonce.size())) == 1);
    const QByteArray sealed = encryptGcm(key.bytes(), nonce, plaintext, context);
    return SealedInput{.publicKey = QString::fromLatin1(publicBytes(own).toBase64()),
                       .nonce = QString::fromLatin1(nonce.toBase64()),
                       .ciphertext = QString::fromLatin1(sealed.toBase64())};
}

// The array should be the only holder of its data: data() detaches a shared one, and then just the
// new copy is overwritten.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), bytes.size());
}

} // namespace dravik::sealing
