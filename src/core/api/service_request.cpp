/*
 * Puts the TLS setup and the redirect, HTTP/2 and cookie rules on the request itself, so they hold
 * whichever QNetworkAccessManager sends it, and hands the caller a copy to add headers to.
 */
#include "core/api/service_request.h"

namespace dravik {

QNetworkRequest serviceRequest(const QUrl &address, const QSslConfiguration &tls)
{
    QNetworkRequest request(address);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

} // namespace dravik
