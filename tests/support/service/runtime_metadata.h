// What the stand-in knows of each digital employee's runtime: what its host software reported, and what an
// administrator declared. Either part may be missing.
#pragma once

#include <QHash>
#include <QJsonObject>

namespace dravik::standin {

class RuntimeMetadata {
public:
    // {"declared": ..., "reported": ...}, each only when there is one.
    QJsonObject of(const QString &memberId) const;
    // Stamps the declaration with the present time.
    QJsonObject declare(const QString &memberId, const QString &hostName, const QString &hostVersion,
                        const QString &model);
    // As the host would report it, for seeding: host_name, host_version, model, model_source, reported_at,
    // is_current_instance.
    void report(const QString &memberId, const QJsonObject &reported);

private:
    QHash<QString, QJsonObject> m_declared;
    QHash<QString, QJsonObject> m_reported;
};

} // namespace dravik::standin
