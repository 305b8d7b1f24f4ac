/*
 * Exercises the page that shows the original file of an image or video message. The viewer
 * downloads into a folder of its own under the temporary attachments folder, then shows the image
 * or offers to open the video in another application. Several tests hold the download back with a
 * server fault and release it by advancing the test clock, so that they can act while it is under
 * way. The folders left on disk are checked throughout, since a copy must not outlast its page,
 * its session or a load that was broken off.
 */
#include "media_fixture.h"

#include "core/state/app_state.h"
#include "platform/lifecycle.h"
#include "ui/chat/media_viewer.h"
#include "ui/chat/zoomable_image.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/notice_bar.h"

#include <QFileInfo>
#include <QWheelEvent>

namespace dravik::test {
namespace {

using standin::Fault;

class MediaViewerTest : public MediaFixture {
protected:
    MediaViewer *open(const QJsonObject &body, const QString &kind = "image")
    {
        auto *viewer = new MediaViewer(*state, directId, MediaReference(kind, MediaMessageBody(body)));
        navigator->push(viewer);
        settle();
        return viewer;
    }

    // Answers are held until the test clock has advanced 5 s, so a load stays under way for as
    // long as a test needs. Call it before opening the viewer, whose download starts by itself.
    void holdDownloads() { server().faultRoute("GET", "/v1/files/{file}/content", Fault::delayBy(5s)); }

    QString errorShown() const
    {
        // An empty result means that no error is visible, whatever text the hidden label may still
        // hold.
        auto *box = find("media-viewer-error");
        return box && box->isVisible() ? find<Label>("media-viewer-error-text")->text() : QString();
    }

    bool retryShown() const { return find("media-viewer-retry")->isVisible(); }
};

TEST_F(MediaViewerTest, AnImageIsShownFittedZoomsAndItsCopyGoesWithThePage)
{
    service.files().put("p1", 2, picture({1600, 1000}), {{"conversation_id", directId}});
    auto *viewer = open({{"file_id", "p1"}, {"file_version", 2}, {"name", "海边.png"}});
    auto *image = find<ZoomableImage>("media-viewer-image");
    // Leaving the foreground while the copy is decoded still shows it on the way back.
    waitUntil([&] { return viewer->file().has_value(); });
    // Inactive does not break off the load as Hidden does in the pausing test below: the image is
    // awaited before the state returns to Resumed.
    platform.lifecycle->setState(Lifecycle::State::Inactive);
    waitUntil([&] { return image->isVisible(); });
    platform.lifecycle->setState(Lifecycle::State::Resumed);
    EXPECT_EQ(find<Label>("media-viewer-title")->text(), "图片原文件");
    EXPECT_FALSE(viewer->loading());
    EXPECT_EQ(QFileInfo(*viewer->file()).fileName(), "海边.png");
    EXPECT_EQ(copies().size(), 1);

    // Fitted inside the page and centred.
    const QRectF fitted = image->imageRect();
    // The picture is 1.6 times as wide as high, so the width is the limit: 900 wide takes about
    // 563 of the window's 640 in height.
    EXPECT_NEAR(fitted.width(), image->width(), 1);
    EXPECT_NEAR(fitted.center().y(), image->height() / 2.0, 1);
    saveScreenshots("media-viewer-image");

    // Each event is one wheel notch, 120 units; twenty of them are enough to run into the upper
    // limit, where the zoom must stop.
    for (int step = 0; step < 20; ++step) {
        QWheelEvent wheel(QPointF(100, 100), image->mapToGlobal(QPointF(100, 100)), {}, {0, 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(image, &wheel);
    }
    EXPECT_DOUBLE_EQ(image->zoom(), ZoomableImage::kMaxZoom);
    image->zoomTo(0.1, image->rect().center());
    EXPECT_DOUBLE_EQ(image->zoom(), ZoomableImage::kMinZoom);

    // Zooming about a point keeps the picture's point under it.
    image->zoomTo(1, image->rect().center());
    const QPointF anchor(image->width() * 0.3, image->height() * 0.4);
    const QRectF before = image->imageRect();
    // The share is how far into the picture the anchor lies. If the picture spans 0 to 900 and the
    // anchor is at 270, the share is 0.3; at 2700 wide the left edge must then move to -540 to
    // keep that point in place.
    const QPointF share((anchor.x() - before.left()) / before.width(), (anchor.y() - before.top()) / before.height());
    image->zoomTo(3, anchor);
    const QRectF after = image->imageRect();
    EXPECT_NEAR(after.left() + share.x() * after.width(), anchor.x(), 0.5);
    EXPECT_NEAR(after.top() + share.y() * after.height(), anchor.y(), 0.5);

    QTest::keyClick(navigator, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(MediaViewerTest, AVideoOffersTheSystemPlayerOnlyOnceCopiedAndNeverAsWhatItsNameClaims)
{
    service.files().put("v1", 1, QByteArray(50'000, 'v'), {{"conversation_id", directId}});
    holdDownloads();
    // The name claims a batch file, while the message says it is a video.
    auto *viewer = open({{"file_id", "v1"}, {"name", "x.bat"}}, "video");
    auto *play = find<Button>("media-viewer-play");
    waitForRequests("GET", "/files/v1/content");
    EXPECT_FALSE(play->isVisible());
    EXPECT_TRUE(find("media-viewer-progress")->isVisible());
    EXPECT_FALSE(find("media-viewer-menu")->isEnabled());
    clock.advance(5s);
    waitUntil([&] { return play->isVisible(); });
    EXPECT_EQ(find<Label>("media-viewer-title")->text(), "视频原文件");
    saveScreenshots("media-viewer-video");

    // Clearing the log leaves only what the click on play causes: one request for the file's
    // versions, made before the copy is handed to the system.
    server().clearLog();
    click(play);
    waitUntil([&] { return !platform.opener->opened.isEmpty(); });
    EXPECT_EQ(requests("GET", "/files/v1/versions"), 1);
    EXPECT_EQ(platform.opener->opened, QStringList{*viewer->file()});
    // The ending for the video is added after the claimed name, so the system picks a player by
    // .mp4 and doesn't run the file as .bat.
    EXPECT_TRUE(viewer->file()->endsWith("/x.bat.mp4"));

    platform.opener->refusal = "没有关联的程序";
    click(play);
    waitUntil([&] { return navigator->notices().isShowing(); });
    EXPECT_EQ(navigator->notices().text(), "没有可打开此原文件的应用：没有关联的程序");

    // When the server refuses the versions, the copy on disk is not opened either: the opener's
    // list still has its single entry from the first click.
    server().faultRoute("GET", "/v1/files/{file}/versions", Fault::refuse());
    click(play);
    // The notice of the refusal before may still be showing, so the wait is for the new text and
    // not just for a notice.
    waitUntil([&] { return navigator->notices().text() == "原文件打开失败或访问权限已失效"; });
    EXPECT_EQ(platform.opener->opened.size(), 1);
}

TEST_F(MediaViewerTest, AFailedLoadOffersARetryIntoANewFolder)
{
    // The service doesn't know this file yet, so the download fails, and the folder made for it
    // must be gone again.
    auto *viewer = open({{"file_id", "late"}, {"file_version", 1}});
    waitUntil([&] { return !viewer->loading(); });
    EXPECT_EQ(errorShown(), "原文件加载失败，请重试");
    EXPECT_TRUE(retryShown());
    EXPECT_TRUE(copies().isEmpty());
    saveScreenshots("media-viewer-failed");

    // Now the download succeeds but the content is no image. That is not a load error: the viewer
    // says it can't be decoded, keeps the copy and enables the menu.
    service.files().put("late", 1, "not a picture", {{"conversation_id", directId}});
    click(find("media-viewer-retry"));
    waitUntil([&] { return find("media-viewer-undecodable")->isVisible(); });
    EXPECT_EQ(errorShown(), "");
    EXPECT_TRUE(find("media-viewer-menu")->isEnabled());
    EXPECT_EQ(copies().size(), 1);

    // The menu still hands the copy to another application.
    click(find("media-viewer-menu"));
    // The menu opens as the navigator's top page; the cast gives null if something else is there.
    auto *menu = qobject_cast<Menu *>(navigator->top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items().value(0).text, "用其他应用打开");
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    waitUntil([&] { return !platform.opener->opened.isEmpty(); });
    EXPECT_EQ(platform.opener->opened, QStringList{*viewer->file()});
}

TEST_F(MediaViewerTest, SigningOutDeletesTheCopyAndEndsTheRetry)
{
    service.files().put("p1", 1, picture({200, 200}), {{"conversation_id", directId}});
    auto *viewer = open({{"file_id", "p1"}, {"file_version", 1}});
    waitUntil([&] { return viewer->file().has_value(); });
    ASSERT_EQ(copies().size(), 1);

    // Signing out ends the session the copy was loaded for. The page stays open but loses its
    // file, image, menu and retry, as there is no account left to load with.
    wait(state->logout());
    settle();
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_EQ(errorShown(), "当前账号或会话已不可用");
    EXPECT_FALSE(retryShown());
    EXPECT_FALSE(find("media-viewer-image")->isVisible());
    EXPECT_FALSE(find("media-viewer-menu")->isEnabled());
}

TEST_F(MediaViewerTest, LeavingTheForegroundOrBeingCoveredPausesTheLoad)
{
    service.files().put("p1", 1, picture({300, 200}), {{"conversation_id", directId}});
    holdDownloads();
    auto *viewer = open({{"file_id", "p1"}, {"file_version", 1}});
    waitForRequests("GET", "/files/p1/content");

    // The load is given up at once, while the server still holds its answer. The folder is awaited
    // only after the clock has released that answer.
    platform.lifecycle->setState(Lifecycle::State::Hidden);
    settle();
    EXPECT_EQ(errorShown(), "加载已暂停，返回后可重试");
    clock.advance(5s);
    waitUntil([&] { return copies().isEmpty(); });
    platform.lifecycle->setState(Lifecycle::State::Resumed);
    // Coming back doesn't start the load again by itself; the reader has to press retry.
    EXPECT_FALSE(viewer->file());

    // Without clearing the log, the request of the earlier load could satisfy the wait below
    // before the retry has sent its own.
    server().clearLog();
    click(find("media-viewer-retry"));
    waitForRequests("GET", "/files/p1/content");
    // Another page on top pauses the load just as leaving the foreground does, and the error with
    // its retry is there once the cover is gone.
    auto *cover = new Page("别的页面");
    navigator->push(cover);
    settle();
    EXPECT_FALSE(viewer->loading());
    clock.advance(5s);
    waitUntil([&] { return copies().isEmpty(); });
    cover->finish();
    settle();
    EXPECT_EQ(errorShown(), "加载已暂停，返回后可重试");

    server().clearLog();
    click(find("media-viewer-retry"));
    waitForRequests("GET", "/files/p1/content");
    clock.advance(5s);
    waitUntil([&] { return viewer->file().has_value(); });
    EXPECT_EQ(copies().size(), 1);
}

TEST_F(MediaViewerTest, ClosingDuringTheDownloadDeletesItsFolderWhenItEnds)
{
    service.files().put("p1", 1, picture({300, 200}), {{"conversation_id", directId}});
    holdDownloads();
    open({{"file_id", "p1"}, {"file_version", 1}});
    waitForRequests("GET", "/files/p1/content");
    // The folder exists before any content has arrived, so closing now leaves something to delete.
    EXPECT_EQ(copies().size(), 1);
    QTest::keyClick(navigator, Qt::Key_Escape);
    settle();
    clock.advance(5s);
    // The answer arrives after the page has gone; nothing of it may be written back.
    for (int turn = 0; turn < 10; ++turn)
        settle();
    EXPECT_TRUE(copies().isEmpty());
    // copies() lists only folders named media-*; this also catches anything else left there.
    EXPECT_TRUE(QDir(platform.platform().folders.temporary + "/attachments").isEmpty());
}

} // namespace
} // namespace dravik::test
