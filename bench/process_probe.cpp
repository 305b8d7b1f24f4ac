/*
 * Reads figures about another process out of the text files in its /proc folder. The memory
 * readings look up a named line in status, the processor time is picked by position out of stat,
 * and a reset is written to clear_refs. Only the process id is kept between calls, and a file that
 * cannot be opened reads as empty, which turns into a figure of zero.
 */
#include "process_probe.h"

#include <QFile>
#include <QStringList>

#include <unistd.h>

namespace dravik::bench {
namespace {

constexpr qint64 kBytesPerKiB = 1024;
// In /proc/PID/stat, after the command's closing parenthesis: utime and stime are the 12th and 13th fields.
constexpr int kUserTimeField = 11;
constexpr int kSystemTimeField = 12;

QByteArray readProc(qint64 pid, const char *file)
{
    QFile proc(QString("/proc/%1/%2").arg(pid).arg(file));
    if (!proc.open(QIODevice::ReadOnly))
        return {};
    return proc.readAll();
}

} // namespace

qint64 ProcessProbe::statusField(const char *name) const
{
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : readProc(m_pid, "status").split('\n')) {
        // The kernel pads the value and adds a unit: "VmRSS:    2048 kB" is trimmed and split to
        // 2048, which gives 2,097,152 bytes.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * kBytesPerKiB;
    }
    return 0;
}

qint64 ProcessProbe::residentBytes() const
{
    return statusField("VmRSS");
}

qint64 ProcessProbe::peakResidentBytes() const
{
    return statusField("VmHWM");
}

void ProcessProbe::resetPeak() const
{
    // "5" resets the peak resident size to the present one.
    QFile clear(QString("/proc/%1/clear_refs").arg(m_pid));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

std::chrono::milliseconds ProcessProbe::processorTime() const
{
    const QByteArray stat = readProc(m_pid, "stat");
    // The command may itself hold spaces and parentheses, so counting starts two characters after
    // the last ')', which makes the process state field 0.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(kUserTimeField).toLongLong() + fields.value(kSystemTimeField).toLongLong();
    // Multiplied before dividing to keep fractions of a second: 250 ticks at 100 a second are
    // 2,500 ms.
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

} // namespace dravik::bench
