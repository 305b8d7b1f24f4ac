/*
 * Turns service records into the short texts of the usage line and the reset-card dialog. A weekly
 * record is measured by cost when it has a cost limit above zero, and by tokens otherwise; the
 * chosen pair of counts becomes a whole percentage. Malformed records end in a FormatError, while
 * a failed use of a card is always turned into a text. Nothing here keeps state.
 */
#include "core/usage/weekly_usage.h"

#include "base/errors.h"
#include "base/json.h"
#include "base/time.h"

namespace dravik {

namespace {

constexpr auto kInvalidUsage = "无效的用量数据";
constexpr qint64 kBeijingOffsetSeconds = 8 * 60 * 60;

qint64 count(const QJsonObject &record, const char *key)
{
    // A missing, non-integer or negative value is refused, so percentOf can widen its counts to an
    // unsigned type without a wrap.
    const auto value = json::integer(record.value(QLatin1String(key)));
    if (!value || *value < 0)
        throw FormatError(kInvalidUsage);
    return *value;
}

// Used times 100 can pass the 64-bit range; 128 bits hold it for any two counts.
QString percentOf(qint64 used, qint64 limit)
{
    using Wide = unsigned __int128;
    // The limit must not be zero; weeklyUsageText answers before this for a zero limit. The result
    // is rounded down and not capped: 1500 of 1000 gives 150.
    const Wide percent = Wide(used) * 100 / Wide(limit);
    // 5 of 1000 rounds down to 0 but is not unused, so it reads "<1%"; only a true zero reads
    // "0%".
    if (percent == 0 && used > 0)
        return "<1% 已用";
    QString digits;
    // Takes the digits from the last to the first: 137 gives 7, then 37, then 137. Zero yields no
    // digits and is handled below.
    for (Wide rest = percent; rest > 0; rest /= 10)
        digits.prepend(QChar('0' + int(rest % 10)));
    return (digits.isEmpty() ? QString("0") : digits) + "% 已用";
}

} // namespace

QString weeklyUsageText(const QJsonObject &record)
{
    const QJsonValue costLimit = record.value("limit_cost_micros");
    const qint64 cost = json::isNullish(costLimit) ? 0 : count(record, "limit_cost_micros");
    const char *usedKey = "used_cost_micros";
    qint64 limit = cost;
    if (cost == 0) {
        limit = count(record, "limit_tokens");
        usedKey = "used_tokens";
    }
    // Tested before the used count is read, so a record without a limit needs no used count.
    if (limit == 0)
        return "未设上限";
    return percentOf(count(record, usedKey), limit);
}

ResetCard ResetCard::from(const QJsonObject &item)
{
    const auto id = json::text(item.value("id"));
    const auto expires = json::text(item.value("expires_at"));
    const auto time = expires ? parseTime(*expires) : std::nullopt;
    if (!id || !time)
        throw FormatError("无效的重置卡");
    return {*id, time->toUTC()};
}

QString ResetCard::expiry() const
{
    // The sum stays marked as UTC, so it prints without a further shift: 16:00 UTC on March 6
    // reads 00:00 on March 7.
    const QDateTime beijing = expiresAt.toUTC().addSecs(kBeijingOffsetSeconds);
    return beijing.toString("yyyy-MM-dd HH:mm:ss") + "（北京时间）";
}

QString resetCardOutcome(const std::exception_ptr &failure)
{
    if (!failure)
        return "已使用重置卡";
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        // A conflict or gone status means the card can't be used; an unknown code still gets the
        // general text.
        if (error.status() == 409 || error.status() == 410) {
            if (error.code() == "reset_card_used")
                return "这张重置卡已被使用。";
            if (error.code() == "reset_card_expired")
                return "这张重置卡已过期。";
            return "这张重置卡已不可用。";
        }
        if (error.status() == 403 || error.status() == 404)
            return "无法使用这张重置卡，请检查权限或卡片状态。";
    } catch (...) {
    }
    // Other statuses and other exceptions, such as a lost connection, leave it open whether the
    // card was used, so the text claims neither.
    return "使用结果暂未确认，请查看最新卡列表和每周用量。";
}

} // namespace dravik
