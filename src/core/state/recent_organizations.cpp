/*
 * Chooses which organizations to offer for quick switching and converts the remembered ids to and
 * from their stored text. The ids only suggest an order: each choice is taken from the
 * organizations passed in, so a remembered id that is no longer listed drops out by itself.
 */
#include "core/state/recent_organizations.h"

#include "base/errors.h"
#include "base/json.h"

#include <QHash>

namespace dravik {

QString recentOrganizationsKey(const QString &server, const QString &userId)
{
    // Unlike the account key of the databases, this one keeps its padding.
    const auto account = (server + u'|' + userId).toUtf8();
    return "recent-orgs:" + QString::fromLatin1(account.toBase64(QByteArray::Base64UrlEncoding));
}

QStringList parseRecentOrganizationIds(const std::optional<QString> &stored)
{
    if (!stored)
        return {};
    QJsonValue parsed;
    try {
        parsed = json::parse(stored->toUtf8());
    } catch (const FormatError &) {
        return {};
    }
    QStringList ids;
    // toArray() of anything but an array is empty, so a stored object or number gives no ids.
    for (const auto &item : parsed.toArray()) {
        if (const auto id = json::text(item))
            ids.append(*id);
    }
    return ids;
}

QString writeRecentOrganizationIds(const QStringList &ids)
{
    return QString::fromUtf8(json::write(QJsonArray::fromStringList(ids)));
}

QList<OrganizationRecord> recentOrganizationChoices(const QList<OrganizationRecord> &organizations,
                                                    const QStringList &rememberedIds,
                                                    const QString &currentOrganizationId)
{
    QHash<QString, OrganizationRecord> byId;
    QStringList order{currentOrganizationId};
    order.append(rememberedIds);
    for (const auto &organization : organizations) {
        const auto id = organization.id();
        if (id.isEmpty())
            continue;
        byId.insert(id, organization);
        order.append(id);
    }
    // The first occurrence stays, which keeps the priority. With B current, A and B remembered and
    // A, B, C, D listed, the order becomes B, A, C, D and the choices are B, A, C.
    order.removeDuplicates();

    QList<OrganizationRecord> choices;
    for (const auto &id : std::as_const(order)) {
        if (choices.size() == kMaxOrganizationShortcuts)
            break;
        if (const auto found = byId.constFind(id); found != byId.cend())
            choices.append(*found);
    }
    return choices;
}

} // namespace dravik
