// Where the service's web administration console lives, and whether the user may use it: the console sits under
// the service's own address, and it is offered to a person who administers at least one of their organizations.
#pragma once

#include <QJsonObject>
#include <QUrl>

namespace dravik {

// The same scheme and host, the port only when the address names one, and the address's path without trailing "/"
// followed by "/admin/"; no user, query or fragment. Fails with an ArgumentError "服务地址无效" unless the address is
// http or https with a host.
QUrl managementConsoleAddress(const QString &serverAddress);

// The reply of GET /organizations lists at least one organization, with a text id, where the user is "admin".
bool administersAnyOrganization(const QJsonObject &organizations);

} // namespace dravik
