/*
 * Starts the call-peer program, collects the lines it prints and writes commands to it. lines()
 * moves complete lines from the process's buffer into m_lines, so a line once read stays known to
 * later calls of said().
 */
#include "support/media/call_peer_process.h"

#include "support/paths.h"

namespace dravik::test {

namespace {

constexpr int kLeaveMilliseconds = 10'000;

} // namespace

CallPeerProcess::CallPeerProcess(const QString &pulseServer, const QString &url, const QString &token,
                                 const QString &peerId)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    // Only the child gets this server; the test's own environment is left as it was.
    environment.insert("PULSE_SERVER", pulseServer);
    m_process.setProcessEnvironment(environment);
    // Errors go to the test's standard error, which leaves standard output to the peer's lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(buildPath("tests/call-peer"), {buildPath("data"), url, token, peerId});
    m_process.waitForStarted();
}

CallPeerProcess::~CallPeerProcess()
{
    // The end of its input tells the peer to leave the room. It gets ten seconds for that before
    // it is killed, and the last wait collects a killed process.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kLeaveMilliseconds))
        m_process.kill();
    m_process.waitForFinished();
}

QStringList CallPeerProcess::lines()
{
    while (m_process.canReadLine())
        m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    return m_lines;
}

bool CallPeerProcess::said(const QString &line)
{
    return lines().contains(line);
}

void CallPeerProcess::tell(const QByteArray &command)
{
    m_process.write(command + "\n");
}

} // namespace dravik::test
