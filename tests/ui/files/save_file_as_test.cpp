/*
 * Drives saving and opening of files through the UI and checks the bytes on disk, the notice shown
 * and the requests that reached the service. Tests of the files page seed the service's file tree,
 * open the page, set the answer of the test file dialog and then use a row, waiting on the notice
 * or the navigator because work goes on after the click. The archive tests turn on device history,
 * fill the archive before the file expires, and then call the save function directly or build a
 * chat row.
 */
#include "files_fixture.h"

#include "core/history/history_files.h"
#include "support/service/file_tree.h"
#include "ui/chat/message_content.h"
#include "ui/chat/message_row.h"
#include "ui/common/avatar_painter.h"
#include "ui/files/download_progress_dialog.h"
#include "ui/files/save_file_as.h"

#include <QFile>

namespace dravik::test {
namespace {

// The inherited constructors let a derived fixture pass options through to FilesFixture.
class SaveFileAsTest : public FilesFixture {
protected:
    using FilesFixture::FilesFixture;

    // A file that can't be opened reads as empty, the same as a file with no bytes, so absence has
    // to be checked with QFile::exists.
    static QByteArray contentOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Returns without waiting for the save to end. The dialog's choice must be set before the
    // call, and the caller waits for the outcome it expects.
    void saveRow(const QString &title)
    {
        clickRow(title, Qt::RightButton);
        chooseMenu("另存为…");
    }

    QString destination(const QString &name) const { return m_platform.root.filePath(name); }
};

TEST_F(SaveFileAsTest, SavesAnExactCopyUnderACleanedName)
{
    tree().addFile("季度:报告?.txt", "第一季度");
    openPage();
    m_platform.fileDialogs->choice = {destination("报告.txt")};
    saveRow("季度:报告?.txt");
    waitUntil([this] { return !noticeText().isEmpty(); });

    // Only the suggestion is cleaned: the colon and the question mark each become one underscore,
    // while the bytes go to the path the user chose.
    EXPECT_EQ(m_platform.fileDialogs->suggestedName, "季度_报告_.txt");
    EXPECT_EQ(contentOf(destination("报告.txt")), QByteArray("第一季度"));
    EXPECT_EQ(noticeText(), "文件已保存：" + destination("报告.txt"));
    // Eight forbidden characters, the last a control character, give eight underscores; none is
    // dropped or merged with another.
    EXPECT_EQ(suggestedFileName(QString("a\\b/c\"d<e>f|g*h") + QChar(0x1F) + "i"), "a_b_c_d_e_f_g_h_i");
}

TEST_F(SaveFileAsTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    tree().addFile("方案.txt", "新内容");
    openPage();
    const QString existing = writeLocalFile("方案.txt", "旧内容");

    m_platform.fileDialogs->choice = {existing};
    saveRow("方案.txt");
    waitUntil([this] { return navigator().top()->objectName() == "confirm-dialog"; });
    // The confirming button has its own object name, so it can be told apart from the cancel
    // button without its label.
    EXPECT_TRUE(navigator().top()->findChild<QWidget *>("dialog-confirm") != nullptr);
    clickButton("取消");
    EXPECT_EQ(contentOf(existing), QByteArray("旧内容"));
    // Declining to overwrite is the user's own decision, so it leaves the old bytes and raises no
    // notice.
    EXPECT_EQ(noticeText(), QString());

    m_platform.fileDialogs->choice = {existing};
    saveRow("方案.txt");
    waitUntil([this] { return navigator().top()->objectName() == "confirm-dialog"; });
    clickButton("覆盖");
    waitUntil([this] { return !noticeText().isEmpty(); });
    EXPECT_EQ(contentOf(existing), QByteArray("新内容"));
    EXPECT_EQ(noticeText(), "文件已保存：" + existing);
}

TEST_F(SaveFileAsTest, ClosingTheSaveDialogSaysNothing)
{
    tree().addFile("图纸.dwg", "dwg");
    openPage();
    saveRow("图纸.dwg");
    // A recorded suggestion proves that the dialog was asked. Without this wait the empty notice
    // below would hold before the save had even got that far.
    waitUntil([this] { return !m_platform.fileDialogs->suggestedName.isEmpty(); });
    settle();
    EXPECT_EQ(noticeText(), QString());
    EXPECT_EQ(navigator().top(), m_page.data());
}

TEST_F(SaveFileAsTest, PausingKeepsThePartAndSaysSo)
{
    const auto id = tree().addFile("录像.mp4", QByteArray(1 << 20, 'v'));
    // The file has 1048576 bytes and the service stops at 409600, which is 39.06 percent and reads
    // as 39%. The download stays there until it is paused.
    m_service.files().holdBackFrom(400 * 1024);
    openPage();
    saveRow("录像.mp4");
    // The progress dialog must already be on top when the click returns, as nothing waits for it
    // here.
    auto *dialog = qobject_cast<DownloadProgressDialog *>(navigator().top());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isClosable());
    waitUntil([dialog] { return dialog->progressText() == "39%"; });
    clickNamed("pauseDownload");
    waitUntil([this] { return !noticeText().isEmpty(); });
    EXPECT_EQ(noticeText(), "已暂停下载，已完成部分已保留；再次下载会从断点继续");
    EXPECT_EQ(navigator().top(), m_page.data());
    // The destination is asked for only once the download is complete, so a paused one has
    // suggested no name yet.
    EXPECT_TRUE(m_platform.fileDialogs->suggestedName.isEmpty());

    // The next save goes on from the part and ends whole.
    m_service.files().holdBackFrom(std::nullopt);
    m_platform.fileDialogs->choice = {destination("录像.mp4")};
    saveRow("录像.mp4");
    // Waits for the success text, not for just any notice, since the one about the pause may still
    // be showing.
    waitUntil([this] { return noticeText().startsWith("文件已保存"); });
    EXPECT_EQ(contentOf(destination("录像.mp4")), QByteArray(1 << 20, 'v'));
    const auto ranges = m_service.server().logged("GET", "/v1/files/" + id.toUtf8() + "/content");
    ASSERT_FALSE(ranges.isEmpty());
    // The log also holds the first download, so the last request is the one to look at. It starts
    // at byte 409600, right after the kept part, and ends at the inclusive index 1048575.
    EXPECT_EQ(ranges.last().header("Range"), QByteArray("bytes=409600-1048575"));
}

TEST_F(SaveFileAsTest, TheProgressReadsAsAShareOrInKilobytes)
{
    // One dialog serves all the cases, so each call must fully replace the text of the one before.
    // A total that is unknown or zero falls back to kilobytes (524288 / 1024 = 512), which also
    // avoids dividing by zero, and 150 of 100 is capped at 100%.
    DownloadProgressDialog dialog([] {});
    const struct {
        qint64 received;
        std::optional<qint64> total;
        QString text;
    } cases[] = {
        {0, std::nullopt, "已下载 0 KB"},
        {524288, std::nullopt, "已下载 512 KB"},
        {524288, 0, "已下载 512 KB"},
        {40, 100, "40%"},
        {150, 100, "100%"},
    };
    for (const auto &row : cases) {
        dialog.setProgress(row.received, row.total);
        EXPECT_EQ(dialog.progressText(), row.text) << row.received;
    }
}

TEST_F(SaveFileAsTest, OpensAFileWithTheSystemAndSaysWhenItCannot)
{
    tree().addFile("说明.pdf", "pdf bytes");
    openPage();
    clickRow("说明.pdf");
    waitUntil([this] { return !m_platform.opener->opened.isEmpty(); });
    // The opener is handed a local path, and the file there must already hold the whole download.
    EXPECT_EQ(contentOf(m_platform.opener->opened.first()), QByteArray("pdf bytes"));

    m_platform.opener->refusal = "no application";
    clickRow("说明.pdf", Qt::RightButton);
    chooseMenu("打开");
    waitUntil([this] { return !noticeText().isEmpty(); });
    EXPECT_TRUE(noticeText().startsWith("there are some errors when open ")) << noticeText().toStdString();
}

class SaveArchivedFileAsTest : public SaveFileAsTest {
protected:
    // Device history has to be on for these tests, which reach the archive through the state's
    // historyFiles().
    SaveArchivedFileAsTest()
        : SaveFileAsTest({.deviceHistory = true})
    {
    }
};

// The chat saves expired attachments this way; the files page itself refuses them before asking.
TEST_F(SaveArchivedFileAsTest, AnExpiredFileIsSavedFromTheSessionsArchiveOnly)
{
    const auto kept = tree().addFile("纪要.txt", "存档里的纪要");
    const auto draft = tree().addFile("草稿.txt", "没有存档");
    // Must run before the file expires, while its content can still be fetched. The draft is left
    // out on purpose, to be the case without an archived copy.
    wait(state().historyFiles()->obtain(kept, 1, "original"));
    tree().setExpired(kept, true);
    tree().setExpired(draft, true);
    openPage();
    const auto recordOf = [this](const QString &id) { return FileRecord(*tree().entry(id)); };

    // Counted after the archive was filled, so that a request made for that isn't mistaken for one
    // made by the save.
    const auto fetchedBefore = requestCount("GET", kept + "/content");
    // A valid destination is offered even here, so that no file appearing can't be put down to a
    // closed dialog.
    m_platform.fileDialogs->choice = {destination("草稿.txt")};
    wait(saveFileAs(*m_page, &state(), recordOf(draft), std::nullopt, std::nullopt));
    EXPECT_EQ(noticeText(), "文件已过期，无法另存");
    EXPECT_FALSE(QFile::exists(destination("草稿.txt")));
    EXPECT_EQ(requestCount("GET", draft + "/content"), 0);

    m_platform.fileDialogs->choice = {destination("纪要.txt")};
    wait(saveFileAs(*m_page, &state(), recordOf(kept), std::nullopt, std::nullopt));
    EXPECT_EQ(noticeText(), "文件已保存：" + destination("纪要.txt"));
    EXPECT_EQ(contentOf(destination("纪要.txt")), QByteArray("存档里的纪要"));
    // An unchanged count shows that the bytes came from the archive and not from another download.
    EXPECT_EQ(requestCount("GET", kept + "/content"), fetchedBefore);
}

// An expired attachment that the archive holds is drawn as itself in the chat's row, one it doesn't hold as expired.
TEST_F(SaveArchivedFileAsTest, AChatRowDrawsAnExpiredAttachmentThatTheArchiveHolds)
{
    const auto kept = tree().addFile("纪要.txt", "存档里的纪要");
    wait(state().historyFiles()->obtain(kept, 1, "original"));
    QWidget view;
    AvatarPainter avatars(state(), view);
    // Both rows are marked expired and differ only in the file id, so the archive alone decides
    // how they are drawn. Version 1 matches the version archived above.
    const auto rowOf = [&](const QString &fileId) {
        const QJsonObject body{{"file_id", fileId}, {"file_version", 1}, {"name", "纪要.txt"}};
        const MessageRecord message(
            QJsonObject{{"id", "m-" + fileId}, {"seq", 1}, {"kind", "file"}, {"expired", true}, {"body", body}});
        return std::make_unique<MessageRow>(state(), avatars, MessageRowData{.message = message}, m_groupId, &view);
    };
    // The row lives until the end of the full expression, so its child may be used here but must
    // not be kept in a variable.
    EXPECT_EQ(rowOf(kept)->findChild<MessageContent *>()->contentKind(), ContentKind::File);
    EXPECT_EQ(rowOf("not-kept")->findChild<MessageContent *>()->contentKind(), ContentKind::Expired);
}

} // namespace
} // namespace dravik::test
