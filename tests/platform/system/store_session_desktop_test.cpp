// The helper that signs the demo's client in: what it writes is the session the client's own storage reads.
#include "platform/folders.h"
#include "platform/secure_storage.h"
#include "support/paths.h"
#include "support/wait.h"

#include <QProcess>

namespace dravik::test {
namespace {

// The helper's exit code, given one line on its standard input.
int storeSession(const QByteArray &line)
{
    QProcess process;
    process.start(buildPath("tests/store-session"));
    process.write(line + '\n');
    process.closeWriteChannel();
    waitUntil([&] { return process.state() == QProcess::NotRunning; });
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(StoreSession, WritesTheSessionAsTheClientKeepsItAndNothingThatIsMalformed)
{
    const auto storage = systemSecureStorage({});
    wait(storage->remove("session"));
    for (const QByteArray malformed : {"", "{\"server\":\"https://127.0.0.1:1\"}", "{\"server\":1,\"token\":\"t\"}"}) {
        EXPECT_NE(storeSession(malformed), 0) << malformed.constData();
        EXPECT_EQ(wait(storage->read("session")), std::nullopt) << malformed.constData();
    }

    // The keys come in the client's order, whatever the order given.
    EXPECT_EQ(storeSession(R"({"token":"令牌-1","server":"https://127.0.0.1:4443"})"), 0);
    EXPECT_EQ(wait(storage->read("session")), R"({"server":"https://127.0.0.1:4443","token":"令牌-1"})");
    wait(storage->remove("session"));
}

} // namespace
} // namespace dravik::test
