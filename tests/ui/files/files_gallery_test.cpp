// Renders the files screens to PNG files in the build folder's "gallery/files", at 100 and 200 percent, to be
// looked at; the tests check only that the screens render.
#include "files_fixture.h"

#include "support/paths.h"
#include "support/service/file_tree.h"
#include "ui/files/folder_picker.h"
#include "ui/kit/theme.h"

#include <QDir>
#include <QPixmap>

namespace dravik::test {
namespace {

// Walks once through the screens and saves a picture of each. The tree is changed on the service's
// side between the steps, so the page is reloaded before a picture that should show the change.
class FilesGallery : public FilesFixture {
protected:
    void save(const QString &name)
    {
        settle();
        QDir().mkpath(buildPath("gallery/files"));
        for (const qreal scale : {1.0, 2.0}) {
            QPixmap pixmap((QSizeF(m_window->size()) * scale).toSize());
            pixmap.setDevicePixelRatio(scale);
            // A new pixmap has undefined content, so without this anything the window leaves
            // unpainted would show garbage.
            pixmap.fill(theme::kBackground);
            m_window->render(&pixmap);
            const QString path = buildPath("gallery/files/" + name + "@" + QString::number(scale) + "x.png");
            // A failed save ends this call only, and the walk goes on with the next screen.
            ASSERT_TRUE(pixmap.save(path)) << path.toStdString();
        }
    }
};

TEST_F(FilesGallery, Screens)
{
    openPage();
    save("empty");

    const auto folder = tree().addFolder("设计稿");
    tree().addFolder("合同与报价单（2026 年度，含所有附件与补充协议的扫描件）");
    tree().addFile("会议纪要.docx", QByteArray(48 * 1024, 'x'));
    const auto sheet = tree().addFile("预算.xlsx", QByteArray(2048, 'x'));
    tree().addVersion(sheet, QByteArray(3072, 'y'));
    // Lies inside the first folder, so it is missing from the list saved next and appears in the
    // last picture.
    tree().addFolder("旧资料", {.conversationId = {}, .parentId = folder});
    wait(m_page->load());
    save("list");

    clickRowMenu("预算.xlsx");
    save("row-menu");
    chooseMenu("版本记录");
    waitUntil([this] { return navigator().top()->objectName() == "versionSheet"; });
    save("versions");
    navigator().closeTop();
    settle();

    clickRowMenu("设计稿");
    chooseMenu("移动到");
    waitUntil([this] { return qobject_cast<FolderPicker *>(navigator().topPage()) != nullptr; });
    settle();
    save("picker-move");
    // The picker is a page of its own and is popped, while menus and sheets are closed with
    // closeTop().
    navigator().pop();
    settle();

    clickRowMenu("会议纪要.docx");
    chooseMenu("添加到组织 / 群文件");
    settle();
    save("picker-copy");
    navigator().pop();
    settle();

    // Saving: the download held at 40 %, then the overwrite question.
    const auto video = tree().addFile("录像.mp4", QByteArray(100 * 1024, 'v'));
    // Has to be in place before the download starts, or the small file would be complete before
    // the picture is taken.
    m_service.files().holdBackFrom(40 * 1024);
    wait(m_page->load());
    clickRow("录像.mp4", Qt::RightButton);
    chooseMenu("另存为…");
    waitUntil([this] { return navigator().top()->objectName() == "downloadProgress"; });
    // Counted once the progress dialog is up; the wait that follows needs one content request more
    // than that, so that the transfer is under way in the picture.
    const auto requested = m_service.server().logged("GET", "/v1/files/" + video.toUtf8() + "/content").size();
    waitUntil([this, requested, video] {
        return m_service.server().logged("GET", "/v1/files/" + video.toUtf8() + "/content").size() > requested;
    });
    settle();
    save("save-progress");
    clickNamed("pauseDownload");
    // Pausing closes the dialog and leaves the files page on top again, which the next right click
    // needs.
    waitUntil([this] { return navigator().top() == m_page.data(); });
    // Lifts the limit for the steps that follow.
    m_service.files().holdBackFrom(std::nullopt);
    // The chosen target already exists with other content, which is what brings up the question.
    m_platform.fileDialogs->choice = {writeLocalFile("录像.mp4", "old")};
    clickRow("录像.mp4", Qt::RightButton);
    chooseMenu("另存为…");
    waitUntil([this] { return navigator().top()->objectName() == "confirm-dialog"; });
    save("save-overwrite");
    navigator().closeTop();
    settle();

    clickRow("设计稿");
    // Opening the folder shows another page with a listing of its own, so it is the shown page
    // that is waited for and not m_page.
    waitUntil([this] { return !shownPage().isBusy(); });
    save("folder");
}

} // namespace
} // namespace dravik::test
