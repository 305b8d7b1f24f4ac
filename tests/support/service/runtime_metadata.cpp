/*
 * Keeps declarations and reports in two separate tables by member id and joins them only when
 * asked, so that writing one part leaves the other as it was.
 */
#include "support/service/runtime_metadata.h"

#include "base/clock.h"
#include "base/time.h"

namespace dravik::standin {

QJsonObject RuntimeMetadata::of(const QString &memberId) const
{
    // An id found in neither table gives an empty object.
    QJsonObject record;
    if (m_declared.contains(memberId))
        record.insert("declared", m_declared.value(memberId));
    if (m_reported.contains(memberId))
        record.insert("reported", m_reported.value(memberId));
    return record;
}

QJsonObject RuntimeMetadata::declare(const QString &memberId, const QString &hostName, const QString &hostVersion,
                                     const QString &model)
{
    // Replaces an earlier declaration whole; the record returned also holds any report.
    m_declared.insert(
        memberId,
        {{"host_name", hostName}, {"host_version", hostVersion}, {"model", model}, {"updated_at", formatTime(now())}});
    return of(memberId);
}

void RuntimeMetadata::report(const QString &memberId, const QJsonObject &reported)
{
    m_reported.insert(memberId, reported);
}

} // namespace dravik::standin
