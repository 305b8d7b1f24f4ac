// Signs the client in on this desktop without its sign-in page: writes a session, read as one line of JSON
// {"server", "token"} from the standard input, into the secure storage, as the client keeps it after signing in.
// The demo uses it on a throwaway keyring.
#include "base/clock.h"
#include "base/json.h"
#include "platform/folders.h"
#include "platform/secure_storage.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

using namespace dravik;

constexpr auto kSessionKey = "session";

void fail(const QString &message)
{
    std::fprintf(stderr, "store-session: %s\n", qPrintable(message));
    QCoreApplication::exit(1);
}

Task<> storeSession(QCoreApplication &application, QString line)
{
    try {
        const auto given = json::parseObject(line.toUtf8());
        const auto session =
            OrderedJson{
                {"server", json::requireText(given.value("server"))},
                {"token", json::requireText(given.value("token"))},
            }
                .text();
        const auto storage = systemSecureStorage(Folders{});
        co_await storage->write(kSessionKey, session);
        const auto stored = co_await storage->read(kSessionKey);
        if (stored != session) {
            fail("the session did not stay in the secure storage");
            co_return;
        }
        application.exit(0);
    } catch (const std::exception &error) {
        fail(QString::fromUtf8(error.what()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        std::fputs("store-session: cannot read the standard input\n", stderr);
        return 1;
    }
    const auto line = QString::fromUtf8(input.readLine().trimmed());
    // Once the loop runs, so that the end of the work can end it.
    Timer start;
    start.start(0ms, [&application, line] { storeSession(application, line); });
    return application.exec();
}
