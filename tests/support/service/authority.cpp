/*
 * Builds a short-lived certificate chain with OpenSSL and hands it over as Qt's SSL types. make()
 * creates a key and a self-signed CA, then a second key and a server leaf signed by that CA. Each
 * certificate is filled in, given its extensions and signed last, because the signature covers
 * everything before it. OpenSSL objects sit in unique_ptr aliases, so they are released when
 * require() throws halfway.
 */
#include "support/service/authority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace dravik::standin {
namespace {

constexpr long kValiditySeconds = 7L * 24 * 3600;
// Starting the validity an hour in the past lets a peer whose clock runs slightly behind accept a
// certificate made just now.
constexpr long kBackdateSeconds = 3600;

// Takes the free function as a template argument, so the deleter holds no state and one template
// serves keys, certificates and BIOs.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T *pointer) const
    {
        Free(pointer);
    }
};

using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("the stand-in's certificates: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "no key");
    return key;
}

// The context gives OpenSSL the certificates that some values refer to: "hash" is computed from
// the subject's public key, and "keyid" is copied from the issuer. For the CA both are the same
// certificate.
void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "bad extension");
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so the extension made above still belongs to this function.
    X509_EXTENSION_free(extension);
}

Certificate newCertificate(EVP_PKEY *key, const QByteArray &commonName, long serial)
{
    Certificate certificate(X509_new());
    require(certificate != nullptr, "no certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -kBackdateSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1, 0);
    return certificate;
}

void sign(X509 *certificate, X509 *issuer, EVP_PKEY *issuerKey)
{
    X509_set_issuer_name(certificate, X509_get_subject_name(issuer));
    require(X509_sign(certificate, issuerKey, EVP_sha256()) > 0, "signing failed");
}

QByteArray pem(X509 *certificate)
{
    const Bio bio(BIO_new(BIO_s_mem()));
    require(PEM_write_bio_X509(bio.get(), certificate) == 1, "no PEM");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // The data belongs to the BIO and goes away with it on return, so the bytes are copied out
    // here.
    return QByteArray(data, qsizetype(length));
}

QByteArray pem(EVP_PKEY *key)
{
    const Bio bio(BIO_new(BIO_s_mem()));
    // No cipher and no passphrase are given, so the PEM is unencrypted and QSslKey can read it
    // without a password.
    require(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "no PEM");
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(length));
}

} // namespace

Authority Authority::make(const QString &name)
{
    const Key caKey = newKey();
    const Certificate ca = newCertificate(caKey.get(), name.toUtf8(), 1);
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must be in place before the leaf is built, because the leaf's "keyid" below is read from
    // this extension.
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    sign(ca.get(), ca.get(), caKey.get());

    const Key leafKey = newKey();
    const Certificate leaf = newCertificate(leafKey.get(), "127.0.0.1", 2);
    addExtension(leaf.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(leaf.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(leaf.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // Clients match the host against these names, so an address missing here fails verification
    // even though the common name holds 127.0.0.1.
    addExtension(leaf.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(leaf.get(), ca.get(), NID_authority_key_identifier, "keyid");
    sign(leaf.get(), ca.get(), caKey.get());

    return Authority{
        .caCertificate = QSslCertificate(pem(ca.get())),
        .leafCertificate = QSslCertificate(pem(leaf.get())),
        .leafKey = QSslKey(pem(leafKey.get()), QSsl::Ec),
    };
}

} // namespace dravik::standin
