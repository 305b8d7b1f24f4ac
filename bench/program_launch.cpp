/*
 * Starts a program, notes the time and listens to its standard error for the line that marks the
 * first frame. The lines are read by a signal handler while untilFirstFrame() turns events, so the
 * mark is noticed only during such turns.
 */
#include "program_launch.h"

#include "event_turns.h"

#include <cstdio>
#include <stdexcept>

namespace dravik::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 60s;
constexpr auto kEndLimit = 10s;
constexpr QByteArrayView kFirstFrameMark = "first-frame ";

} // namespace

ProgramLaunch::ProgramLaunch(const QString &program, const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { readErrors(); });
    // Taken before start(), so that creating the process is part of the measured time.
    m_started = std::chrono::steady_clock::now();
    m_process.start(program);
    if (!m_process.waitForStarted())
        throw std::runtime_error("cannot start " + program.toStdString());
}

ProgramLaunch::~ProgramLaunch()
{
    m_process.kill();
    m_process.waitForFinished(int(std::chrono::milliseconds(kEndLimit).count()));
}

std::chrono::microseconds ProgramLaunch::untilFirstFrame()
{
    // Also stops when the program ends early, so a crash is reported at once and not after a
    // minute.
    if (!turnUntil([this] { return m_firstFrame.has_value() || !running(); }, kStartLimit) || !m_firstFrame)
        throw std::runtime_error("the program showed no first frame");
    return std::chrono::duration_cast<std::chrono::microseconds>(*m_firstFrame - m_started);
}

void ProgramLaunch::readErrors()
{
    m_unread += m_process.readAllStandardError();
    // Output arrives in arbitrary pieces: "first-fr" waits in the buffer until "ame 5000\n"
    // completes the line.
    for (qsizetype end = m_unread.indexOf('\n'); end >= 0; end = m_unread.indexOf('\n')) {
        const QByteArray line = m_unread.left(end);
        m_unread.remove(0, end + 1);
        if (line.startsWith(kFirstFrameMark)) {
            // The mark has to be a steady clock reading, which on Linux two processes can compare.
            const auto nanoseconds = std::chrono::nanoseconds(line.mid(kFirstFrameMark.size()).toLongLong());
            m_firstFrame = std::chrono::steady_clock::time_point(
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(nanoseconds));
        } else {
            std::fprintf(stderr, "%s\n", line.constData());
        }
    }
}

} // namespace dravik::bench
