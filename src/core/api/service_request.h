// How every request to the service's hosts is set up, so that each exchange keeps the same rules: redirects are
// followed by hand, so that no token goes to another origin; HTTP/1.1 only; and no cookies either way.
#pragma once

#include <QNetworkRequest>
#include <QSslConfiguration>

namespace dravik {

QNetworkRequest serviceRequest(const QUrl &address, const QSslConfiguration &tls);

} // namespace dravik
