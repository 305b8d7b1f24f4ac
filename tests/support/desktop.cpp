/*
 * Runs one xdotool command and returns its output, blocking the calling thread until it ends or
 * the limit passes.
 */
#include "support/desktop.h"

#include <QProcess>

namespace dravik::test {

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(kDesktopCommandLimitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace dravik::test
