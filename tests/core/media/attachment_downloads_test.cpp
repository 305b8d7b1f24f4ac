#include "../state/session_fixture.h"

#include "base/files.h"
#include "core/history/history_files.h"
#include "core/media/archive_originals.h"
#include "core/media/attachment_downloads.h"
#include "core/media/attachment_names.h"

#include <QFileInfo>

namespace dravik::test {
namespace {

TEST(AttachmentNames, EveryPieceBecomesOneHarmlessSegment)
{
    const QList<std::pair<QString, QString>> cases{
        {"报告:v1?.pdf", "报告_v1_.pdf"},
        {"a/b\\c*\"<>|", "a_b_c_____"},
        {"line\nbreak\x7f", "line_break_"},
        {"", "_"},
        {".", "_."},
        {"..", "_.."},
        {"NUL.txt", "_NUL.txt"},
        {"com1", "_com1"},
        {"console.log", "console.log"},
    };
    for (const auto &[text, safe] : cases)
        EXPECT_EQ(safeAttachmentName(text), safe) << text.toStdString();
}

class AttachmentDownloadsTest : public SessionFixture {
protected:
    AttachmentDownloadsTest()
    {
        wait(state->initialize());
        signIn(*state);
    }

    AttachmentDownloads &downloads() { return state->attachments(); }
    QString attachments() const { return platform.platform().folders.temporary + "/attachments"; }

    StatePointer state = newState();
};

TEST_F(AttachmentDownloadsTest, EachVersionHasOneFixedPlaceInsideTheAttachmentFolder)
{
    const FileRecord named({{"id", "f1"}, {"name", "报告:v1?.pdf"}, {"version", 3}});
    EXPECT_EQ(downloads().downloadTarget(named), attachments() + "/f1/3/报告_v1_.pdf");
    EXPECT_EQ(downloads().downloadTarget(named, 2), attachments() + "/f1/2/报告_v1_.pdf");
    EXPECT_EQ(downloads().downloadTarget(FileRecord({{"id", ".."}})), attachments() + "/_../0/attachment");
}

TEST_F(AttachmentDownloadsTest, ASmallKnownFileIsFetchedAsItIsAndALargeOneAfterItsRecord)
{
    const QByteArray small = QByteArray(1_MiB, 's');
    service.files().put("f1", 3, small, {{"name", "small.bin"}, {"conversation_id", directId}});
    const FileRecord record({{"id", "f1"}, {"name", "small.bin"}, {"version", 3}, {"size", 1_MiB}});
    server().clearLog();
    const QString path = wait(downloads().download(record, directId));
    EXPECT_EQ(path, downloads().downloadTarget(record));
    EXPECT_EQ(readFile(path), small);
    EXPECT_EQ(requests("GET", "/files/f1"), 0);
    EXPECT_TRUE(wait(downloads().hasDownloaded(record)));

    service.files().put("f2", 1, QByteArray(9_MiB, 'l'), {{"name", "large.bin"}, {"conversation_id", directId}});
    const FileRecord large({{"id", "f2"}, {"name", "large.bin"}, {"version", 1}, {"size", 9_MiB}});
    wait(downloads().download(large, directId));
    EXPECT_EQ(requests("GET", "/files/f2"), 1);
    EXPECT_EQ(QFileInfo(downloads().downloadTarget(large)).size(), 9_MiB);

    wait(downloads().deleteDownloaded(large));
    EXPECT_FALSE(wait(downloads().hasDownloaded(large)));
}

TEST_F(AttachmentDownloadsTest, AnInterruptedDownloadIsPartialUntilDiscarded)
{
    service.files().put("f1", 1, QByteArray(2_MiB, 'p'));
    service.files().holdBackFrom(1_MiB);
    const FileRecord record({{"id", "f1"}, {"name", "p.bin"}, {"version", 1}, {"size", 2_MiB}});
    auto pause = std::make_shared<DownloadCancellation>();
    const auto running = downloads().downloadWithProgress(record, {.conversation = std::nullopt,
                                                                   .version = std::nullopt,
                                                                   .onProgress =
                                                                       [&](qint64 received, auto) {
                                                                           if (received == 1_MiB)
                                                                               pause->cancel();
                                                                       },
                                                                   .cancellation = pause});
    EXPECT_EQ(errorText(failure<DownloadCancelled>(running)), "下载已取消");
    EXPECT_TRUE(wait(downloads().hasPartialDownload(record)));
    wait(downloads().discardPartialDownload(record));
    EXPECT_FALSE(wait(downloads().hasPartialDownload(record)));
}

TEST_F(AttachmentDownloadsTest, WithAnArchiveTheCopyComesFromIt)
{
    auto archive = std::make_shared<HistoryFiles>(state->api(), state->store(), [] { return true; });
    wait(archive->initialize());
    archive->setOriginalDownloader(resumableOriginals(state->api()));
    downloads().setArchive([archive] { return archive; });
    const QByteArray bytes(300'000, 'a');
    service.history().addFile("f1", 2, "original", bytes);
    service.files().put("f1", 2, bytes, {{"name", "a.bin"}});
    const FileRecord record({{"id", "f1"}, {"name", "a.bin"}, {"version", 2}, {"size", 300'000}});

    wait(archive->obtain("f1", 2, "original"));
    server().clearLog();
    QList<std::pair<qint64, std::optional<qint64>>> reported;
    const QString path = wait(downloads().downloadWithProgress(
        record,
        {.conversation = std::nullopt,
         .version = std::nullopt,
         .onProgress = [&](qint64 received, std::optional<qint64> total) { reported.append({received, total}); },
         .cancellation = nullptr}));
    EXPECT_EQ(path, attachments() + "/f1/2/a.bin");
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(requests("GET", "/files/f1"), 1);
    EXPECT_EQ(requests("GET", "/files/f1/content"), 0);
    EXPECT_EQ(reported, (QList<std::pair<qint64, std::optional<qint64>>>{{300'000, 300'000}}));
    archive->stop();
}

TEST_F(AttachmentDownloadsTest, ADownloadThatEndsAfterASwitchLeavesNothing)
{
    service.files().put("f1", 1, QByteArray(1000, 'o'));
    const FileRecord record({{"id", "f1"}, {"name", "old.bin"}, {"version", 1}, {"size", 1000}});
    server().faultRoute("GET", "/v1/files/{file}/content", standin::Fault::delayBy(5s));
    const auto running = downloads().download(record);
    waitForRequests("GET", "/files/f1/content");
    wait(state->switchOrganization(otherOrganizationId));
    clock.advance(5s);
    EXPECT_EQ(errorText(failure<StateError>(running)), "Bad state: 组织已切换，请重新打开文件");
    EXPECT_FALSE(QFileInfo::exists(downloads().downloadTarget(record)));
}

TEST_F(AttachmentDownloadsTest, SigningOutDeletesTheAttachmentsAndAStartPurgesOldParts)
{
    service.files().put("f1", 1, QByteArray(10, 'x'));
    const FileRecord record({{"id", "f1"}, {"name", "x.bin"}, {"version", 1}, {"size", 10}});
    wait(downloads().download(record));
    wait(state->logout());
    EXPECT_FALSE(QFileInfo::exists(attachments()));
    EXPECT_EQ(errorText(failure<StateError>(downloads().download(record))), "Bad state: 尚未登录");

    const QString stale = attachments() + "/f9/1/stale.bin.part";
    makeFolder(QFileInfo(stale).absolutePath());
    writeFile(stale, "x");
    QFile file(stale);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(now().addDays(-8), QFileDevice::FileModificationTime);
    file.close();
    auto restarted = newState();
    wait(restarted->initialize());
    waitUntil([&] { return !QFileInfo::exists(stale); });
}

} // namespace
} // namespace dravik::test
