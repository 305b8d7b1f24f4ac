// SHA-256, written as lower-case hex.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

namespace dravik {

class Sha256 {
public:
    Sha256();

    void add(QByteArrayView bytes);
    // Ends the digest; nothing can be added afterwards.
    QString hex();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st *)> m_context;
};

QString sha256Hex(QByteArrayView bytes);

// Reads the file piece by piece, and blocks: call it in the background. Fails with a FileError.
QString sha256OfFile(const QString &path);

} // namespace dravik
