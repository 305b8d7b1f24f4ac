// Short texts that every list shows the same way: the time of a row and the label of a task or call state.
#pragma once

#include <QString>
#include <QVariant>

namespace dravik {

// For a time stamp (ISO 8601, any value is read as its text): "09:05" when it falls on today's local date, else
// month and day, "3/7", without the year. Nothing for what is no time.
QString shortTime(const QVariant &value);

// The Chinese label of a task or call state; an unknown state is returned as it is, a null one as "".
QString statusLabel(const QVariant &state);

} // namespace dravik
