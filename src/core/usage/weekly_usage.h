// A digital employee's weekly budget as the service reports it, and the reset cards that set its use back to zero:
// the texts the usage line and the reset-card dialog show, read from the service's records.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <exception>

namespace dravik {

// "37% 已用", "<1% 已用" or "未设上限" for a weekly usage record; a record of the wrong shape is a FormatError.
QString weeklyUsageText(const QJsonObject &record);

struct ResetCard {
    QString id;
    QDateTime expiresAt; // in UTC

    // A FormatError without a text id or a readable expiry.
    static ResetCard from(const QJsonObject &item);
    // The expiry in Beijing time, whatever the device's zone: "2025-03-07 00:00:00（北京时间）".
    QString expiry() const;
};

// What a reset card's use came to, for the dialog's notice: "已使用重置卡" without a failure.
QString resetCardOutcome(const std::exception_ptr &failure);

} // namespace dravik
