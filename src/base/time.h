// Times as the service writes them: ISO 8601.
#pragma once

#include <QDateTime>

#include <optional>

namespace dravik {

// A text without a zone is local time. Digits below the millisecond are dropped, not rounded.
std::optional<QDateTime> parseTime(const QString &text);

// In UTC, with milliseconds and "Z".
QString formatTime(const QDateTime &time);

} // namespace dravik
