/*
 * Turns a link's target into a URL that may be opened, or into nothing. openMessageLink() reaches
 * the opener only with a URL that has passed openableLink().
 */
#include "ui/markdown/message_links.h"

#include "base/errors.h"
#include "platform/opener.h"

#include <QRegularExpression>

namespace dravik {

namespace {

const QStringList kOpenableSchemes{"http", "https", "mailto"};

bool looksLikeMailAddress(const QString &target)
{
    static const QRegularExpression address(R"(\A[^@\s/:]+@[^@\s/:]+\.[^@\s/:]+\z)");
    return address.match(target).hasMatch();
}

} // namespace

std::optional<QUrl> openableLink(const QString &target)
{
    QString address = target.trimmed();
    if (address.startsWith("www.", Qt::CaseInsensitive))
        address.prepend("http://");
    else if (looksLikeMailAddress(address))
        address.prepend("mailto:");
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !kOpenableSchemes.contains(url.scheme().toLower()))
        return std::nullopt;
    // A mailto URL keeps its address in the path, so only web URLs have to name a host.
    if (url.scheme().compare("mailto", Qt::CaseInsensitive) != 0 && url.host().isEmpty())
        return std::nullopt;
    return url;
}

Task<> openMessageLink(std::shared_ptr<Opener> opener, QString target)
{
    const auto url = openableLink(target);
    if (!url)
        throw ArgumentError("这个链接不能打开");
    co_await opener->openUrl(*url);
}

} // namespace dravik
