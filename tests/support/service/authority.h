// A throwaway certificate authority, made at start, with one leaf for the loopback addresses.
#pragma once

#include <QSslCertificate>
#include <QSslKey>

namespace dravik::standin {

struct Authority {
    QSslCertificate caCertificate;
    QSslCertificate leafCertificate;
    QSslKey leafKey;

    // A new CA, and a leaf signed by it for 127.0.0.1 and localhost. `name` goes into the CA's common name.
    static Authority make(const QString &name);
};

} // namespace dravik::standin
