/*
 * Drives the avatar editor by clicks, with a scripted file picker and a test server, and checks
 * what was sent, what is shown and what stays in the temporary folder. Each test starts with the
 * editor pushed over the profile tab. A pick runs until the editor is no longer busy, and only
 * then are the request log, the notice and the leftover files read.
 */
#include "profile_fixture.h"

#include "core/state/app_state.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/kit/button.h"
#include "ui/profile/avatar_editor.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace dravik::test {
namespace {

class AvatarEditorTest : public ProfileFixture {
protected:
    void SetUp() override
    {
        openTab(kProfileTab);
        m_editor = new AvatarEditor(state());
        navigator().push(m_editor);
        settle();
    }

    QString photo(const QString &name, const QSize &size = {800, 600})
    {
        const QString path = m_platform.root.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x3a, 0x7b, 0xd5));
        image.save(path, "PNG");
        return path;
    }

    // The picker's answer has to be in place before the click that asks for it. A refused photo
    // also ends the wait, so callers check error() themselves.
    void choose(const QString &path)
    {
        m_platform.fileDialogs->choice = {path};
        click(m_editor->findChild<Button *>("choose-avatar"));
        waitUntil([this] { return !m_editor->isBusy(); });
    }

    Button &clearButton() const { return *m_editor->findChild<Button *>("clear-avatar"); }
    bool clearShown() const { return clearButton().isVisibleTo(m_editor); }

    QStringList leftovers() const
    {
        return QDir(m_platform.platform().folders.temporary).entryList({"avatar-upload-*"}, QDir::Files);
    }

    qsizetype uploads() { return server().logged("POST", "/v1/me/avatar").size(); }

    // Turns null when the navigator destroys the editor, which the sign-out test depends on while
    // it waits.
    QPointer<AvatarEditor> m_editor;
};

TEST_F(AvatarEditorTest, APhotoIsShrunkUploadedAndKeptThroughARestart)
{
    EXPECT_FALSE(clearShown());
    saveScreenshots(*m_window, "avatar-editor");
    choose(photo("portrait.png", {1600, 1200}));
    EXPECT_EQ(m_editor->error(), QString());
    EXPECT_EQ(notice(), "头像已更新");
    EXPECT_EQ(uploads(), 1);
    EXPECT_TRUE(clearShown());
    EXPECT_TRUE(leftovers().isEmpty());
    const auto stored = domain().directory().avatar(m_aliceId);
    ASSERT_TRUE(stored.has_value());
    const QImage uploaded = QImage::fromData(stored->first);
    // The longer side comes down to 512 and the shape stays: 1600 × 0.32 = 512 and 1200 × 0.32 =
    // 384.
    EXPECT_EQ(uploaded.size(), QSize(512, 384));

    m_window.reset();
    restart();
    EXPECT_FALSE(state().user()->avatarId().value_or(QString()).isEmpty());
}

TEST_F(AvatarEditorTest, CancellingThePickerOrAnOversizedPhotoSendsNothing)
{
    m_platform.fileDialogs->choice = {};
    click(m_editor->findChild<Button *>("choose-avatar"));
    waitUntil([this] { return !m_editor->isBusy(); });
    EXPECT_EQ(m_editor->error(), QString());

    const QString large = m_platform.root.filePath("large.png");
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Grows the empty file to 26,214,400 bytes without any image data, so the expected message can
    // come only from its size.
    file.resize(25 * 1024 * 1024);
    file.close();
    choose(large);
    EXPECT_EQ(m_editor->error(), "FormatException: 原始照片不能超过 20 MB");
    EXPECT_EQ(uploads(), 0);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(AvatarEditorTest, ClearingAsksFirstAndReturnsToTheDefault)
{
    choose(photo("portrait.png"));
    ASSERT_TRUE(clearShown());
    click(&clearButton());
    pressDialogButton("取消");
    EXPECT_TRUE(server().logged("DELETE", "/v1/me/avatar").isEmpty());

    click(&clearButton());
    pressDialogButton("清除");
    // Not being busy isn't enough, as that may also hold before the removal starts; the hidden
    // button shows that the avatar is gone.
    waitUntil([this] { return !m_editor->isBusy() && !clearShown(); });
    EXPECT_EQ(notice(), "已恢复默认头像");
    EXPECT_FALSE(domain().directory().avatar(m_aliceId).has_value());
}

TEST_F(AvatarEditorTest, ASignOutWhilePreparingUploadsNothing)
{
    m_platform.fileDialogs->choice = {photo("portrait.png", {3000, 3000})};
    click(m_editor->findChild<Button *>("choose-avatar"));
    signOut();
    // Signing out may take the editor away, so the pointer is tested before it is used.
    waitUntil([this] { return !m_editor || !m_editor->isBusy(); });
    settle();
    EXPECT_EQ(uploads(), 0);
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace
} // namespace dravik::test
