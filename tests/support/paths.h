// Where the tests find their fixtures and the programs that were built.
#pragma once

#include <QString>

namespace dravik::test {

QString sourcePath(const QString &relative);
QString buildPath(const QString &relative);

} // namespace dravik::test
