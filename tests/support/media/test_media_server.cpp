/*
 * Runs the media server script under Node as a child process and learns its address from the first
 * line it prints. The script gets the signing secret as an argument.
 */
#include "support/media/test_media_server.h"

#include "support/paths.h"

#include <stdexcept>

namespace dravik::test {

namespace {

constexpr int kStartMilliseconds = 30'000;

} // namespace

TestMediaServer::TestMediaServer()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start("node", {sourcePath("tests/support/media/test_media_server.mjs"),
                             sourcePath("third_party/node_modules"), QString::fromLatin1(kSecret)});
    // The first output both tells that the server is up and carries the port it chose.
    if (!m_process.waitForReadyRead(kStartMilliseconds))
        throw std::runtime_error("the media server did not start");
    const auto port = m_process.readLine().trimmed();
    m_url = "ws://127.0.0.1:" + QString::fromLatin1(port);
}

TestMediaServer::~TestMediaServer()
{
    // Harmless after an earlier kill(), as a process that has ended is left alone.
    kill();
}

void TestMediaServer::kill()
{
    m_process.kill();
    m_process.waitForFinished();
}

QString mediaTestsRefusal()
{
    if (qEnvironmentVariableIsSet("DRAVIK_CALL_NETWORK"))
        return {};
    const auto reason = qEnvironmentVariable("DRAVIK_CALL_NETWORK_REFUSED");
    return reason.isEmpty() ? "the test did not run under scripts/with-call-network" : reason;
}

} // namespace dravik::test
