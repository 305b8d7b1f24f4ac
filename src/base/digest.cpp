/*
 * Computes SHA-256 through OpenSSL's EVP interface, for bytes in memory or a file. Both helpers go
 * through the same Sha256 object: construct, add any number of pieces, then call hex() once.
 */
#include "base/digest.h"

#include "base/files.h"
#include "base/units.h"

#include <QFile>

#include <openssl/evp.h>

namespace dravik {

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new(), EVP_MD_CTX_free)
{
    // Covers a failed allocation and a failed initialisation alike, so a constructed object has a
    // usable context.
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

void Sha256::add(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size());
}

QString Sha256::hex()
{
    QByteArray digest(EVP_MD_CTX_get_size(m_context.get()), Qt::Uninitialized);
    EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char *>(digest.data()), nullptr);
    return QString::fromLatin1(digest.toHex());
}

QString sha256Hex(QByteArrayView bytes)
{
    Sha256 digest;
    digest.add(bytes);
    return digest.hex();
}

QString sha256OfFile(const QString &path)
{
    QFile file(path);
    openFile(file, QIODevice::ReadOnly | QIODevice::Unbuffered);
    Sha256 digest;
    QByteArray piece(256_KiB, Qt::Uninitialized);
    // A read gives 0 at the end, which ends the loop, and -1 on failure, which enters it and
    // throws.
    while (const qint64 count = file.read(piece.data(), piece.size())) {
        if (count < 0)
            throw fileError(file);
        // Hashes just the bytes read, since the rest of the buffer is stale or uninitialised.
        digest.add(QByteArrayView(piece).first(count));
    }
    return digest.hex();
}

} // namespace dravik
