// Ids that the client makes, all from the system's secure random source.
#pragma once

#include <QByteArray>
#include <QString>

namespace dravik {

QByteArray secureRandomBytes(qsizetype count);

// Version 4, in its 36-character form.
QString newUuid();

// Two lower-case hex digits for each random byte.
QString newHexId(qsizetype bytes = 16);

} // namespace dravik
