/*
 * Loads the original file of a media message and checks where its copy lands and when it is
 * removed. A MediaOriginal joins a MediaAccess snapshot with a MediaReference; load() makes a
 * folder for it, fills it from the archive or by download, and gives back the path. close()
 * removes the folder, also in the middle of a download, and a failed load leaves none behind.
 */
#include "../state/session_fixture.h"

#include "base/files.h"
#include "core/chat/media_original.h"
#include "core/history/history_files.h"
#include "core/media/archive_originals.h"
#include "core/media/attachment_downloads.h"

#include <QDir>
#include <QFileInfo>

namespace dravik::test {
namespace {

class MediaOriginalTest : public SessionFixture {
protected:
    MediaOriginalTest()
    {
        wait(state->initialize());
        signIn(*state);
    }

    // load() is handed the shared pointer, so a test may pass a temporary and keep no pointer of
    // its own.
    std::shared_ptr<MediaOriginal> original(const QJsonObject &body, const QString &kind = "image")
    {
        return std::make_shared<MediaOriginal>(MediaAccess(*state, directId),
                                               MediaReference(kind, MediaMessageBody(body)));
    }

    QStringList copies() const
    {
        // Lists only the folders made for loaded originals, so an empty list means that nothing
        // was left behind.
        return QDir(platform.platform().folders.temporary + "/attachments").entryList({"media-*"}, QDir::Dirs);
    }

    StatePointer state = newState();
};

TEST_F(MediaOriginalTest, EachLoadCopiesTheLatestVersionIntoAFolderOfItsOwn)
{
    service.files().put("f1", 1, "old", {{"conversation_id", directId}});
    service.files().put("f1", 2, "new", {{"conversation_id", directId}});
    // The body names no version, so both loads get version 2, "new". The name doesn't end like a
    // video and gains .mp4.
    const auto first = original({{"file_id", "f1"}, {"name", "x.bat"}}, "video");
    const auto second = original({{"file_id", "f1"}, {"name", "x.bat"}}, "video");
    const QString one = wait(MediaOriginal::load(first));
    const QString two = wait(MediaOriginal::load(second));

    EXPECT_NE(QFileInfo(one).absolutePath(), QFileInfo(two).absolutePath());
    EXPECT_EQ(QFileInfo(one).fileName(), "x.bat.mp4");
    EXPECT_TRUE(
        QFileInfo(one).absolutePath().startsWith(platform.platform().folders.temporary + "/attachments/media-"));
    EXPECT_EQ(readFile(one), "new");
    EXPECT_EQ(copies().size(), 2);

    // Closing one removes its own folder only; the other copy of the same file stays usable.
    first->close();
    EXPECT_FALSE(QFileInfo::exists(one));
    EXPECT_TRUE(QFileInfo::exists(two));
    second->close();
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(MediaOriginalTest, ClosingOrLosingAccessDuringTheDownloadFailsItAndLeavesNoFolder)
{
    service.files().put("f1", 1, QByteArray(10'000, 'v'), {{"conversation_id", directId}});
    // Holds the reply back on the test's clock, so closing and losing access both happen while the
    // download is running.
    server().faultRoute("GET", "/v1/files/{file}/content", standin::Fault::delayBy(5s));

    const auto closed = original({{"file_id", "f1"}, {"file_version", 1}});
    const auto closing = MediaOriginal::load(closed);
    waitForRequests("GET", "/files/f1/content");
    // The folder exists before any content has arrived, which is why an interrupted load has
    // something to clear away.
    EXPECT_EQ(copies().size(), 1);
    closed->close();
    clock.advance(5s);
    EXPECT_EQ(failure<StateError>(closing).message(), "页面已关闭");
    EXPECT_TRUE(copies().isEmpty());

    // Without this the next wait would be satisfied at once by the first download's request.
    server().clearLog();
    const auto stale = original({{"file_id", "f1"}, {"file_version", 1}});
    const auto losing = MediaOriginal::load(stale);
    waitForRequests("GET", "/files/f1/content");
    state->raiseAccessVersion(directId);
    clock.advance(5s);
    // The message differs from that of a closed page, so the two reasons can be told apart.
    EXPECT_EQ(failure<StateError>(losing).message(), "当前账号或会话已不可用");
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(MediaOriginalTest, AFailedFetchLeavesNoFolderAndAStaleSnapshotMakesNone)
{
    failure<ApiException>(MediaOriginal::load(original({{"file_id", "missing"}, {"file_version", 1}})));
    EXPECT_TRUE(copies().isEmpty());

    // Built while still signed in, so its snapshot goes stale at the logout. The failure is the
    // one about access, not one from the service.
    const auto stale = original({{"file_id", "f1"}});
    wait(state->logout());
    EXPECT_EQ(failure<StateError>(MediaOriginal::load(stale)).message(), "当前账号或会话已不可用");
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(MediaOriginalTest, WithAnArchiveAPinnedVersionIsCopiedFromItAndAnUnpinnedOneDownloaded)
{
    auto archive = std::make_shared<HistoryFiles>(state->api(), state->store(), [] { return true; });
    wait(archive->initialize());
    archive->setOriginalDownloader(resumableOriginals(state->api()));
    // From here on, loads for a pinned version can find their file in this archive.
    state->attachments().setArchive([archive] { return archive; });
    const QByteArray archived(300'000, 'a');
    // The archive and the file service hold the same bytes for version 2, so the content can't
    // show where a copy came from. The count of requests below does.
    service.history().addFile("f1", 2, "original", archived);
    service.files().put("f1", 2, archived, {{"conversation_id", directId}});
    service.files().put("f1", 3, "latest", {{"conversation_id", directId}});
    // Brings version 2 into the archive before the log is cleared, so that its own fetch isn't
    // counted against the load.
    const QString kept = wait(archive->obtain("f1", 2, "original"));

    server().clearLog();
    const QString pinned = wait(MediaOriginal::load(original({{"file_id", "f1"}, {"file_version", 2}})));
    EXPECT_EQ(readFile(pinned), archived);
    EXPECT_EQ(requests("GET", "/files/f1/content"), 0);
    // The archive's file is still whole after the load, so it was copied and not moved.
    EXPECT_EQ(readFile(kept), archived);

    // Without a version the newest is wanted, so version 3 is downloaded although version 2 lies
    // in the archive.
    const QString latest = wait(MediaOriginal::load(original({{"file_id", "f1"}})));
    EXPECT_EQ(readFile(latest), "latest");
    archive->stop();
}

} // namespace
} // namespace dravik::test
