// The organizations offered for quick switching: the current one, then those the user worked in most recently.
#pragma once

#include "core/records/organization_record.h"

#include <optional>

namespace dravik {

inline constexpr qsizetype kMaxOrganizationShortcuts = 3;

// The secure-storage key of an account's remembered organizations.
QString recentOrganizationsKey(const QString &server, const QString &userId);

// The remembered ids, most recent first. Anything unreadable gives none.
QStringList parseRecentOrganizationIds(const std::optional<QString> &stored);
QString writeRecentOrganizationIds(const QStringList &ids);

// At most three of the listed organizations: the current one, the remembered ones, then the rest in list order.
QList<OrganizationRecord> recentOrganizationChoices(const QList<OrganizationRecord> &organizations,
                                                    const QStringList &rememberedIds,
                                                    const QString &currentOrganizationId);

} // namespace dravik
