// The update's versions and manifest rules, and its download against the stand-in's public area over TLS.
#include "core/api/api.h"
#include "core/state/release_notes.h"
#include "core/update/app_version.h"
#include "core/update/client_update.h"
#include "core/update/update_download.h"
#include "support/manual_clock.h"
#include "support/service/demo_releases.h"
#include "support/service/stand_in_service.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include "base/files.h"

#include <QDir>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

TEST(AppVersions, CompareByNumbersWithTheBuildCountingAsZeroWhenMissing)
{
    // Parts compare as numbers, so 1.2.10 is above 1.2.9, and leading zeros don't count. The build
    // is compared last; its largest case is the greatest signed 64-bit value.
    const struct {
        const char *left;
        const char *right;
        int order;
    } cases[] = {
        {"1.2.3", "1.2.3+0", 0}, {"1.2.10", "1.2.9", 1},  {"0.6.9", "0.6.9+20", -1},
        {"0.10.0", "0.9.9", 1},  {"007.0.1", "7.0.1", 0}, {"1.0.0+9223372036854775807", "1.0.0+1", 1},
    };
    for (const auto &test : cases) {
        const int order = compareAppVersions(test.left, test.right);
        // Only the sign is compared, so the function may return any positive or negative number.
        EXPECT_EQ((order > 0) - (order < 0), test.order) << test.left << " " << test.right;
    }
    // One of these has an Arabic-Indic digit, which a test for Unicode digits would let through.
    // Another is one above the greatest signed 64-bit value and would overflow. The last ends in a
    // line break, which a pattern closed with "$" may accept.
    for (const char *invalid :
         {"1.2", "v1.2.3", "1.2.3-beta", "1.2.3+", "1.٢.3", "1.2.9223372036854775808", "1.2.3\n"}) {
        try {
            compareAppVersions(invalid, "1.2.3");
            // Reached only if nothing was thrown; without it an accepted version would pass
            // unnoticed.
            ADD_FAILURE() << invalid;
        } catch (const FormatError &error) {
            EXPECT_EQ(error.text(), "FormatException: 无效的应用版本");
        }
    }
}

// Starts from a manifest that is accepted as it stands and overwrites the given keys. Each refused
// case so differs in one field, which must then be the cause of the refusal.
QJsonObject manifest(const QJsonObject &changes = {})
{
    QJsonObject manifest{{"version", "0.7.0"},
                         {"filename", "velmaro-windows-0.7.0.zip"},
                         {"sha256", QString(64, 'a')},
                         {"size", 1024},
                         {"platform", "windows"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        manifest.insert(it.key(), it.value());
    return manifest;
}

TEST(AvailableAppUpdate, OffersOnlyANewerWellFormedBuildForThisPlatform)
{
    // Accepted with two corrections: the hash is turned to lower case, and a size of 1024.9 is cut
    // to 1024.
    const auto offered = availableAppUpdate(manifest({{"sha256", QString(64, 'B')}, {"size", 1024.9}}));
    ASSERT_TRUE(offered);
    EXPECT_EQ(*offered, (AppUpdate{.version = "0.7.0",
                                   .platform = "windows",
                                   .fileName = "velmaro-windows-0.7.0.zip",
                                   .sha256 = QString(64, 'b'),
                                   .size = 1024}));

    // A size of 0.5 would be cut to 0 and is refused like 0, and a number given as text doesn't
    // count. The file name becomes part of a path, so a step to a parent folder is refused, as is
    // a space. A version that is equal, older or malformed is no offer; a malformed one gives no
    // exception here, unlike in the comparison itself.
    const QJsonObject refused[] = {
        {{"platform", "linux"}},
        {{"filename", "../velmaro.zip"}},
        {{"filename", "velmaro 0.7.zip"}},
        {{"sha256", QString(63, 'a')}},
        {{"sha256", QString(64, 'g')}},
        {{"size", 0}},
        {{"size", 0.5}},
        {{"size", "1024"}},
        {{"version", "0.6.9+20"}},
        {{"version", "0.6.8"}},
        {{"version", "v0.7.0"}},
        {{"version", 7}},
    };
    for (const QJsonObject &change : refused)
        EXPECT_FALSE(availableAppUpdate(manifest(change))) << QJsonDocument(change).toJson().toStdString();
    // Needs a case of its own, because manifest() can replace a key but not take it out.
    QJsonObject withoutPlatform = manifest();
    withoutPlatform.remove("platform");
    EXPECT_FALSE(availableAppUpdate(withoutPlatform));
}

class UpdateDownloadTest : public ::testing::Test {
protected:
    UpdateDownloadTest()
    {
        qputenv("SSL_CERT_FILE", service.server().caFile().toUtf8());
        api = std::make_shared<Api>(service.address());
        // A token is set on purpose, so that a test can show that it isn't sent along with the
        // download.
        api->setToken("session-token");
        service.releases().publishUpdate("0.7.0", archive);
        update = *availableAppUpdate(*service.releases().manifest());
    }

    Task<QString> download()
    {
        // The download gets the address and the TLS setup from the Api but not the Api itself.
        // Each reported fraction is collected in order.
        return downloadClientUpdate(clientUpdateAddress(*api, update), update, {.folder = folder(), .tls = api->tls()},
                                    [this](double fraction) { progress.append(fraction); });
    }
    QString folder() const { return platform.root.filePath("support/updates"); }
    // Lists whatever is in the folder, so a partial file left behind shows up too. A folder that
    // doesn't exist gives an empty list.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files); }
    QList<standin::HttpRequest> archiveRequests()
    {
        return service.server().logged("GET", "/downloads/velmaro-windows-0.7.0.zip");
    }

    ManualClock clock;
    TestPlatform platform;
    standin::StandInService service;
    std::shared_ptr<Api> api;
    // 300,004 bytes in all. The faulty bodies below are measured against this length and the hash
    // of this content.
    QByteArray archive = QByteArray("PK\x03\x04", 4) + QByteArray(300'000, 'z');
    AppUpdate update;
    QList<double> progress;
};

TEST_F(UpdateDownloadTest, FetchesTheManifestAndTheArchiveWithoutTheTokenAndReusesAVerifiedArchive)
{
    const auto found = wait(fetchClientUpdate(api));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, update);

    const QString path = wait(download());
    EXPECT_EQ(path, folder() + "/velmaro-windows-0.7.0.zip");
    EXPECT_EQ(readFile(path), archive);
    EXPECT_EQ(files(), QStringList{"velmaro-windows-0.7.0.zip"});
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    // The fractions may repeat but not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    ASSERT_EQ(archiveRequests().size(), 1);
    // Looks at the whole log and not just the archive's request, so another call to the public
    // area with the token would be caught as well.
    for (const auto &request : service.server().log()) {
        if (request.rawPath.startsWith("/downloads/"))
            EXPECT_FALSE(request.header("authorization")) << request.rawPath.toStdString();
    }

    service.server().clearLog();
    progress.clear();
    // The file on disk still matches the hash, so this call sends no request at all and reports a
    // single step to 1.0.
    EXPECT_EQ(wait(download()), path);
    EXPECT_TRUE(service.server().log().isEmpty());
    EXPECT_EQ(progress, QList<double>{1.0});
}

TEST_F(UpdateDownloadTest, AFaultyBodyOrAddressLeavesNoFile)
{
    const struct {
        QByteArray served;
        bool missing;
        QString text;
    } cases[] = {
        {archive + "x", false, "FormatException: 下载内容超出预期大小"},
        {QByteArray(archive.size(), 'q'), false, "FormatException: 下载校验失败，请重试"},
        {archive.left(10), false, "FormatException: 下载校验失败，请重试"},
        {{}, true, "FormatException: 下载地址暂不可用"},
    };
    for (const auto &test : cases) {
        service.releases().setArchive(update.fileName, test.served);
        // The changed name stays for any later round, so this case has to be the last.
        if (test.missing)
            update.fileName = "velmaro-windows-missing.zip";
        const auto error = failure<FormatError>(download());
        EXPECT_EQ(error.text(), test.text);
        EXPECT_TRUE(files().isEmpty()) << files().join(", ").toStdString();
    }
}

TEST_F(UpdateDownloadTest, AStaleArchiveUnderTheNameIsReplacedByAVerifiedOne)
{
    QDir().mkpath(folder());
    // "old" doesn't match the hash, so the name alone isn't enough for reuse. The partial file
    // holds 500,000 bytes, more than the archive's 300,004: unless it is started afresh, its tail
    // would remain behind the new content. The listing below shows that it is gone at the end.
    writeFile(folder() + "/velmaro-windows-0.7.0.zip", "old");
    writeFile(folder() + "/velmaro-windows-0.7.0.zip.part", QByteArray(500'000, 'p'));
    EXPECT_EQ(readFile(wait(download())), archive);
    EXPECT_EQ(archiveRequests().size(), 1);
    EXPECT_EQ(files(), QStringList{"velmaro-windows-0.7.0.zip"});
}

TEST_F(UpdateDownloadTest, ACutBodyFailsAndLeavesNoFile)
{
    service.server().faultRoute("GET", "/downloads/{file}", standin::Fault::cutBody());
    // Caught by the base class, since the kind of error for a broken connection isn't fixed here;
    // it must only have a text to show.
    const auto error = failure<Error>(download());
    EXPECT_FALSE(error.text().isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(UpdateDownloadTest, ASilentServerTimesOutAndLeavesNoFile)
{
    // No head within its limit.
    service.server().faultRoute("GET", "/downloads/{file}", standin::Fault::stall());
    auto downloading = download();
    // The clock may move only once the request has reached the server, so that the limit is
    // measured on a request under way.
    waitUntil([&] { return !archiveRequests().isEmpty(); });
    // One second short of the limit the download must still be waiting, and the last second ends
    // it. The two steps together pin the limit from both sides.
    clock.advance(kUpdateHeadLimit - 1s);
    settle();
    EXPECT_FALSE(downloading.done());
    clock.advance(1s);
    EXPECT_EQ(failure<TimeoutError>(downloading).message(), "等待下载响应超时");
    EXPECT_TRUE(files().isEmpty());

    // A body that stops halfway for longer than a chunk may take, once the first half has been written.
    service.server().clearFaults();
    // Set after the earlier fault is cleared, so that this time the head and half of the body
    // arrive and only the rest is held back.
    service.server().faultRoute("GET", "/downloads/{file}", standin::Fault::stallBody());
    downloading = download();
    // The half may come in several reads, each of which starts the chunk's limit again.
    waitUntil([&] { return !progress.isEmpty() && progress.last() >= 0.5; });
    // Lets the last read be dealt with before the clock moves. If its limit started only after the
    // advance, the download would end later than the test expects.
    settle();
    clock.advance(kUpdateChunkLimit - 1s);
    settle();
    EXPECT_FALSE(downloading.done());
    clock.advance(1s);
    failure<TimeoutError>(downloading);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(UpdateDownloadTest, TheDemoSummarisesTheInstalledVersionAndOffersABuildThatVerifies)
{
    standin::seedDemoReleases(service.releases());
    const auto notes = appReleaseNotes(service.releases().reply());
    ASSERT_FALSE(notes.isEmpty());
    EXPECT_EQ(notes.first().version, "0.6.9+20");
    // The fixture's own `update` describes another archive, so the offer has to be fetched again
    // after seeding. The download compares hash and size, so its success shows that the demo's
    // manifest and archive belong together.
    update = *wait(fetchClientUpdate(api));
    EXPECT_EQ(readFile(wait(download())), standin::demoUpdateArchive());
}

TEST(InstallClientUpdate, AnswersTheTextToShowOrTheSystemsReason)
{
    TestPlatform platform;
    // On success the task gives the text for the user, and the opener notes the path it was
    // handed.
    EXPECT_EQ(wait(installClientUpdate(platform.opener, "/u/velmaro.zip")), "已打开安装包，请完整解压后运行新版本。");
    EXPECT_EQ(platform.opener->opened, QStringList{"/u/velmaro.zip"});
    // From here on the opener refuses with this reason, which must appear at the end of the
    // error's text.
    platform.opener->refusal = "没有关联的应用";
    EXPECT_EQ(failure<StateError>(installClientUpdate(platform.opener, "/u/velmaro.zip")).text(),
              "Bad state: 未能打开安装包：没有关联的应用");
}

TEST(IgnoredClientUpdate, ReadsAsNoneWhenStorageFails)
{
    TestPlatform platform;
    EXPECT_FALSE(wait(ignoredClientUpdateVersion(platform.storage)));
    wait(ignoreClientUpdateVersion(platform.storage, "0.7.0"));
    // The key ends in the platform, so a version ignored on one platform doesn't count on another.
    EXPECT_EQ(platform.storage->values.value("update_ignored_version:windows"), "0.7.0");
    EXPECT_EQ(wait(ignoredClientUpdateVersion(platform.storage)), "0.7.0");
    // The value is still there, but reading it now fails. The answer is "none" and not an error,
    // so at worst an ignored update is offered again.
    platform.storage->broken = true;
    EXPECT_FALSE(wait(ignoredClientUpdateVersion(platform.storage)));
}

} // namespace
} // namespace dravik::test
