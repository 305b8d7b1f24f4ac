// The real program killed at random moments while it sends, syncs and downloads, against a service that drops and
// delays answers. Between runs more messages are queued in its store, as a person's sends wait there, and the other
// party writes, pictures among the texts, whose previews the device's media archive fetches as it syncs, and now
// and then changes their own picture, which the avatar cache fetches. Afterwards each queued message is on the
// service once and in order, the store holds what the service holds, the database is sound, and each downloaded
// file is whole: after every kill either absent or equal to what the service sent.
#include "base/files.h"
#include "base/json.h"
#include "core/history/history_file_metadata.h"
#include "core/store/database.h"
#include "core/store/local_store.h"
#include "fault_seed.h"
#include "support/paths.h"
#include "support/program_profile.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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
constexpr auto kPreviewRoute = "/v1/files/{file}/preview";
// Previews big enough that a kill may come while one is on its way or being written.
constexpr int kSmallestPreviewBytes = 64 * 1024;
constexpr int kLargestPreviewBytes = 1024 * 1024;
// A picture of noise this wide and high makes a PNG of about 200 KiB.
constexpr int kAvatarSide = 256;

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
        // With device history on, the program keeps the previews of the pictures it syncs in its media archive.
        directory.setHistoryPolicy(organization, 1);
    }

    ~KillTest() override { kill(); }

    QProcessEnvironment environment() { return programEnvironment(profile, service.server().caFile()); }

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

    // Bob sends a picture whose preview is random bytes of a random length.
    void postPicture(QRandomGenerator &random)
    {
        const QString fileId = QString("photo-%1").arg(previews.size() + 1);
        const int words = int(random.bounded(kSmallestPreviewBytes, kLargestPreviewBytes)) / int(sizeof(quint32));
        QByteArray bytes(words * int(sizeof(quint32)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), words);
        service.history().addFile(fileId, 1, "preview", bytes);
        service.domain().conversations().post(conversationId, bobId, "image",
                                              {{"file_id", fileId}, {"file_version", 1}, {"name", fileId + ".jpg"}});
        previews.insert(archiveKey(fileId, 1, "preview"), bytes);
    }

    // Bob takes a new picture of random pixels, which everyone is told of.
    void changeAvatar(QRandomGenerator &random)
    {
        QImage image(kAvatarSide, kAvatarSide, QImage::Format_RGB32);
        for (int line = 0; line < image.height(); ++line)
            random.fillRange(reinterpret_cast<quint32 *>(image.scanLine(line)), image.width());
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        const auto member = service.domain().directory().setAvatar(bobId, png.data(), "image/png");
        currentAvatar = member.value("avatar_id").toString();
        avatars.insert(currentAvatar, png.data());
    }

    QString avatarFolder() const { return profile.filePath("data/dravik/avatar-cache"); }

    // The avatar cache holds whole pictures only: each picture file holds exactly the bytes the service sent for
    // that picture. Gives the other files found, temporaries of writes under way.
    QStringList checkAvatars() const
    {
        QStringList temporaries;
        QDirIterator files(avatarFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            if (file.suffix() != "img") {
                temporaries.append(file.fileName());
                continue;
            }
            EXPECT_TRUE(avatars.contains(file.completeBaseName()))
                << "unexpected picture " << file.fileName().toStdString();
            EXPECT_EQ(readFile(file.filePath()), avatars.value(file.completeBaseName()))
                << "picture " << file.fileName().toStdString();
        }
        return temporaries;
    }

    bool avatarCached(const QString &avatarId) const
    {
        QDirIterator files(avatarFolder(), {avatarId + ".img"}, QDir::Files, QDirIterator::Subdirectories);
        return files.hasNext();
    }

    // The archive beside the database holds whole files only: each file named by an archive key holds exactly that
    // preview's bytes. Anything else there is a temporary of a download under way, named after the key it is for.
    // Gives the temporaries found.
    QStringList checkArchive(const QString &path) const
    {
        QStringList temporaries;
        const QDir folder(path + ".media");
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (previews.contains(name)) {
                EXPECT_EQ(readFile(folder.filePath(name)), previews.value(name)) << "archived " << name.toStdString();
                continue;
            }
            const QString key = name.section('.', 0, 0);
            EXPECT_TRUE(previews.contains(key)) << "unexpected file " << name.toStdString();
            temporaries.append(name);
        }
        return temporaries;
    }

    static qint64 archivedCount(const QString &path)
    {
        Database database(path);
        Statement query(database, "SELECT count(*) FROM meta WHERE key LIKE 'archive:%'");
        return query.step() ? query.integer(0) : -1;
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
        // A preview comes late, is cut off, or stops half way.
        switch (random.bounded(4)) {
        case 0:
            service.server().faultRoute("GET", kPreviewRoute,
                                        Fault::delayBy(std::chrono::milliseconds(random.bounded(400))));
            break;
        case 1:
            service.server().faultRoute("GET", kPreviewRoute, Fault::cutBody());
            break;
        case 2:
            service.server().faultRoute("GET", kPreviewRoute, Fault::stallBody());
            break;
        default:
            break;
        }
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
    // The preview bytes of each picture sent, by archive key.
    QHash<QString, QByteArray> previews;
    // Bob's pictures by avatar id, and the one he has now.
    QHash<QString, QByteArray> avatars;
    QString currentAvatar;
    QTemporaryDir profile;
    QProcess program;
};

TEST_F(KillTest, EveryQueuedMessageGoesOutOnceAndInOrderAndTheStoreStaysSound)
{
    QRandomGenerator random(faultSeed());
    qint64 temporariesLeft = 0;
    storeSession();
    changeAvatar(random);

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
        if (random.bounded(3) == 0)
            postPicture(random);
        if (random.bounded(4) == 0)
            changeAvatar(random);
        chooseFaults(random);
        const qsizetype requests = service.server().log().size();
        start();
        if (random.bounded(5) == 0) {
            runFor(int(random.bounded(kStartUpWindowMs)));
        } else {
            waitUntil(
                [&] { return service.server().log().size() > requests || program.state() == QProcess::NotRunning; });
            ASSERT_EQ(program.state(), QProcess::Running)
                << "the program ended by itself, with " << program.exitCode() << ", before its first request";
            runFor(int(random.bounded(kWorkWindowMs)));
        }
        kill();
        ASSERT_EQ(integrity(path), "ok");
        temporariesLeft += checkArchive(path).size() + checkAvatars().size();
        ASSERT_FALSE(HasFailure());
    }

    const qsizetype sentUnderKills = serviceClientIds().size();
    const qint64 archivedUnderKills = archivedCount(path);
    const auto cachedUnderKills =
        std::ranges::count_if(avatars.keys(), [&](const QString &id) { return avatarCached(id); });
    std::printf("%lld of %lld queued messages went out between kills, over %lld requests\n", qint64(sentUnderKills),
                qint64(queued.size()), qint64(service.server().logged("POST", messagesPath()).size()));
    std::printf("%lld of %lld previews archived and %lld of %lld pictures cached between kills, %lld temporaries seen "
                "after kills\n",
                archivedUnderKills, qint64(previews.size()), qint64(cachedUnderKills), qint64(avatars.size()),
                temporariesLeft);
    EXPECT_GT(sentUnderKills, 0) << "the program never got to send before it was killed";

    // With the service answering again, the program catches up.
    service.server().clearFaults();
    start();
    waitUntil([&] { return serviceClientIds().size() >= queued.size() && storedOutbox(path) == 0; });
    waitUntil([&] { return storedMessages(path) == serviceMessages(); });
    waitUntil([&] { return archivedCount(path) == previews.size() && avatarCached(currentAvatar); });
    kill();
    // Every preview is archived whole, and no temporary of an earlier run is left behind.
    EXPECT_EQ(checkArchive(path), QStringList());
    EXPECT_EQ(checkAvatars(), QStringList());
    EXPECT_EQ(serviceClientIds(), queued);
    EXPECT_EQ(storedMessages(path), serviceMessages());
    EXPECT_EQ(storedOutbox(path), 0);
    EXPECT_EQ(integrity(path), "ok");
}

} // namespace
} // namespace dravik::test
