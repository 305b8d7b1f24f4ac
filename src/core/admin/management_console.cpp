/*
 * Builds the console's address by copying checked parts of the server's address into a fresh QUrl,
 * and looks through an organization listing for an administrator role. The two functions share no
 * state.
 */
#include "core/admin/management_console.h"

#include "base/errors.h"

#include <QJsonArray>

namespace dravik {

QUrl managementConsoleAddress(const QString &serverAddress)
{
    const QUrl server(serverAddress, QUrl::StrictMode);
    const QString scheme = server.scheme().toLower();
    if (!server.isValid() || (scheme != "https" && scheme != "http") || server.host().isEmpty())
        throw ArgumentError("服务地址无效");
    QString path = server.path(QUrl::FullyEncoded);
    // Several slashes may trail: "/base//" becomes "/base" and then "/base/admin/", while a bare
    // "/" ends as "/admin/".
    while (path.endsWith('/'))
        path.chop(1);
    QUrl console;
    console.setScheme(scheme);
    console.setHost(server.host(QUrl::FullyEncoded), QUrl::StrictMode);
    // QUrl reports -1 when the address names no port.
    if (server.port() != -1)
        console.setPort(server.port());
    console.setPath(path + "/admin/", QUrl::StrictMode);
    return console;
}

bool administersAnyOrganization(const QJsonObject &organizations)
{
    const QJsonValue items = organizations.value("items");
    if (!items.isArray())
        return false;
    for (const QJsonValue &item : items.toArray()) {
        const QJsonObject organization = item.toObject();
        // toObject() gives an empty object for other kinds of value, so the read above this test
        // cannot fail.
        if (item.isObject() && organization.value("role") == "admin" && organization.value("id").isString())
            return true;
    }
    return false;
}

} // namespace dravik
