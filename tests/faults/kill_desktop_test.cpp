// The real program killed at random moments while it sends and syncs, against a service that drops and delays
// answers. Between runs more messages are queued in its store, as a person's sends wait there, and the other party
// writes. Afterwards each queued message is on the service once and in order, the store holds what the service holds,
// and the database is sound.
#include "base/json.h"
#include "core/store/database.h"
#include "core/store/local_store.h"
#include "fault_seed.h"
#include "support/paths.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr int kKills = 100;
// Some kills come during start-up, within this long of the start; the others this long at most after the program's
// first request of the run, while it syncs and sends.
constexpr int kStartUpWindowMs = 600;
constexpr int kWorkWindowMs = 1000;
constexpr int kProcessLimitMs = 30'000;
constexpr int kMostQueuedPerRun = 3;
constexpr auto kMessagesRoute = "/v1/conversations/{conversation}/messages";

class KillTest : public testing::Test {
protected:
    KillTest()
    {
        auto &directory = service.domain().directory();
        const QString organization = directory.addOrganization("维岚科技", "weilan");
        aliceId = directory.addMember(
            {.organizationId = organization, .username = "alice", .password = "kill-password", .displayName = "林晓"});
        bobId = directory.addMember(
            {.organizationId = organization, .username = "bob", .password = "kill-password", .displayName = "周明"});
        conversationId = service.domain().conversations().addDirect(aliceId, bobId);
        for (const char *folder : {"home", "config", "data", "cache", "state"})
            QDir(profile.path()).mkpath(folder);
    }

    ~KillTest() override { kill(); }

    QProcessEnvironment environment()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", profile.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", profile.filePath("config"));
        environment.insert("XDG_DATA_HOME", profile.filePath("data"));
        environment.insert("XDG_CACHE_HOME", profile.filePath("cache"));
        environment.insert("XDG_STATE_HOME", profile.filePath("state"));
        environment.insert("SSL_CERT_FILE", service.server().caFile());
        return environment;
    }

    // Writes alice's session into the desktop's keyring, as signing in leaves it.
    void storeSession()
    {
        QProcess store;
        store.setProcessEnvironment(environment());
        store.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        store.start(buildPath("tests/store-session"));
        const auto session =
            OrderedJson{{"server", service.address()}, {"token", service.domain().directory().issueToken(aliceId)}};
        store.write(session.bytes() + "\n");
        store.closeWriteChannel();
        waitUntil([&] { return store.state() == QProcess::NotRunning; });
        ASSERT_EQ(store.exitCode(), 0);
    }

    void start()
    {
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(buildPath("dravik"));
        ASSERT_TRUE(program.waitForStarted(kProcessLimitMs));
    }

    void kill()
    {
        if (program.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(program.processId()), SIGKILL);
        waitUntil([&] { return program.state() == QProcess::NotRunning; });
    }

    // Lets the service answer meanwhile.
    static void runFor(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        waitUntil([&] { return timer.elapsed() >= milliseconds; });
    }

    QString databasePath() const
    {
        QDirIterator files(profile.path(), {"*.db"}, QDir::Files, QDirIterator::Subdirectories);
        return files.hasNext() ? files.next() : QString();
    }

    void queue(const QString &path, int count)
    {
        const auto store = wait(LocalStore::open(path));
        for (int index = 0; index < count; ++index) {
            const QString clientId = QString("queued-%1").arg(queued.size() + 1, 4, 10, QChar('0'));
            const auto payload = OrderedJson{
                {"client_message_id", clientId}, {"kind", "text"}, {"body", OrderedJson{{"text", "待发 " + clientId}}}};
            wait(store->enqueue(conversationId, payload.bytes()));
            queued.append(clientId);
        }
        wait(store->close());
    }

    // The answers of this run: none, refused, delayed or committed and then dropped.
    void chooseFaults(QRandomGenerator &random)
    {
        service.server().clearFaults();
        switch (random.bounded(4)) {
        case 0:
            break;
        case 1:
            service.server().faultRoute("POST", kMessagesRoute, Fault::refuse());
            break;
        case 2:
            service.server().faultRoute("POST", kMessagesRoute,
                                        Fault::delayBy(std::chrono::milliseconds(random.bounded(400))));
            break;
        default:
            service.server().faultRoute("POST", kMessagesRoute, Fault::commitThenDrop());
            break;
        }
        if (random.bounded(3) == 0)
            service.server().faultRoute("GET", "/v1/events",
                                        Fault::delayBy(std::chrono::milliseconds(random.bounded(400))));
    }

    QByteArray messagesPath() const { return "/v1/conversations/" + conversationId.toUtf8() + "/messages"; }

    QStringList serviceClientIds()
    {
        QStringList ids;
        for (const auto &message : service.domain().conversations().messages(conversationId)) {
            if (message.value("sender_id").toString() == aliceId)
                ids.append(message.value("client_message_id").toString());
        }
        return ids;
    }

    QStringList serviceMessages()
    {
        QStringList messages;
        for (const auto &message : service.domain().conversations().messages(conversationId))
            messages.append(message.value("id").toString() + "@" + QString::number(message.value("seq").toInteger()));
        return messages;
    }

    static QStringList storedMessages(const QString &path)
    {
        Database database(path);
        Statement query(database, "SELECT id,seq FROM messages ORDER BY seq");
        QStringList messages;
        while (query.step())
            messages.append(query.text(0) + "@" + QString::number(query.integer(1)));
        return messages;
    }

    static qint64 storedOutbox(const QString &path)
    {
        Database database(path);
        Statement query(database, "SELECT count(*) FROM outbox");
        return query.step() ? query.integer(0) : -1;
    }

    static QString integrity(const QString &path)
    {
        Database database(path);
        Statement check(database, "PRAGMA integrity_check");
        return check.step() ? check.text(0) : QString();
    }

    standin::StandInService service;
    QString aliceId;
    QString bobId;
    QString conversationId;
    QStringList queued;
    QTemporaryDir profile;
    QProcess program;
};

TEST_F(KillTest, EveryQueuedMessageGoesOutOnceAndInOrderAndTheStoreStaysSound)
{
    QRandomGenerator random(faultSeed());
    storeSession();

    // The first run makes the account's store.
    start();
    waitUntil([&] { return !databasePath().isEmpty(); });
    waitUntil([&] { return !service.server().log().isEmpty(); });
    kill();
    const QString path = databasePath();

    for (int run = 1; run <= kKills; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        queue(path, int(random.bounded(kMostQueuedPerRun + 1)));
        if (random.bounded(2) == 0)
            service.domain().conversations().post(conversationId, bobId, "text",
                                                  {{"text", QString("回复 %1").arg(run)}});
        chooseFaults(random);
        const qsizetype requests = service.server().log().size();
        start();
        if (random.bounded(5) == 0) {
            runFor(int(random.bounded(kStartUpWindowMs)));
        } else {
            waitUntil([&] { return service.server().log().size() > requests; });
            runFor(int(random.bounded(kWorkWindowMs)));
        }
        kill();
        ASSERT_EQ(integrity(path), "ok");
    }

    const qsizetype sentUnderKills = serviceClientIds().size();
    std::printf("%lld of %lld queued messages went out between kills, over %lld requests\n", qint64(sentUnderKills),
                qint64(queued.size()), qint64(service.server().logged("POST", messagesPath()).size()));
    EXPECT_GT(sentUnderKills, 0) << "the program never got to send before it was killed";

    // With the service answering again, the program catches up.
    service.server().clearFaults();
    start();
    waitUntil([&] { return serviceClientIds().size() >= queued.size() && storedOutbox(path) == 0; });
    waitUntil([&] { return storedMessages(path) == serviceMessages(); });
    kill();
    EXPECT_EQ(serviceClientIds(), queued);
    EXPECT_EQ(storedMessages(path), serviceMessages());
    EXPECT_EQ(storedOutbox(path), 0);
    EXPECT_EQ(integrity(path), "ok");
}

} // namespace
} // namespace dravik::test
