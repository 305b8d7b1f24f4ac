/*
 * Joins relative paths to folders fixed at compile time as string literals.
 */
#include "support/paths.h"

namespace dravik::test {

QString sourcePath(const QString &relative)
{
    return DRAVIK_SOURCE_DIR "/" + relative;
}

QString buildPath(const QString &relative)
{
    return DRAVIK_BUILD_DIR "/" + relative;
}

} // namespace dravik::test
