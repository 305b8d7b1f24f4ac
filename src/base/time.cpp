/*
 * Converts between ISO 8601 text and QDateTime, trimming long fractions before Qt parses them.
 */
#include "base/time.h"

namespace dravik {
namespace {

QString cutToMilliseconds(QString text)
{
    constexpr qsizetype kDigits = 3;
    // Adding 1 turns "not found" into 0 and otherwise points at the first digit.
    const qsizetype fraction = text.indexOf('.') + 1;
    if (fraction == 0)
        return text;
    qsizetype end = fraction;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    // In "12:00:00.123456Z" the digits span 9 to 15, so three are removed at 12, leaving
    // "12:00:00.123Z".
    if (end > fraction + kDigits)
        text.remove(fraction + kDigits, end - fraction - kDigits);
    return text;
}

} // namespace

std::optional<QDateTime> parseTime(const QString &text)
{
    const auto time = QDateTime::fromString(cutToMilliseconds(text), Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

QString formatTime(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace dravik
