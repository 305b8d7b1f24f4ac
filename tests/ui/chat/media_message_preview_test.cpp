#include "media_fixture.h"

#include "core/history/history_files.h"
#include "core/media/archive_originals.h"
#include "core/media/attachment_downloads.h"
#include "core/state/app_state.h"
#include "ui/chat/media_message_preview.h"
#include "ui/kit/button.h"

namespace dravik::test {
namespace {

class MediaMessagePreviewTest : public MediaFixture {
protected:
    MediaMessagePreview *preview(const QString &kind, const QJsonObject &body)
    {
        // The root page is the parent and owns the preview, so it goes with the fixture's window.
        // The callback only counts how often the preview asks to be opened.
        auto *shown = new MediaMessagePreview(
            *state, directId, MediaReference(kind, MediaMessageBody(body)), [this] { ++opened; }, root);
        // The new preview is already a child of root, so its index is found: the first stands at x
        // = 20, the second at 260, side by side for the screenshots.
        shown->move(20 + 240 * root->findChildren<MediaMessagePreview *>().indexOf(shown), 20);
        shown->show();
        return shown;
    }

    int opened = 0;
};

TEST_F(MediaMessagePreviewTest, AnUnpinnedImageAsksForItsVersionThenShowsThatPreview)
{
    service.files().put("p1", 4, picture({400, 300}), {{"conversation_id", directId}});
    service.history().addFile("p1", 4, "preview", picture({400, 300}, "JPEG"));
    // Without a file_version the preview first has to ask /files/p1 for the current one, 4, and
    // then requests exactly that version.
    auto *shown = preview("image", {{"file_id", "p1"}, {"width", 4000}, {"height", 1000}});
    // The size is fixed before anything has loaded. Neither the stated 4:1 shape (55 high at this
    // width) nor the 4:3 of the served picture (165 high) decides the height.
    EXPECT_EQ(shown->size(), QSize(220, 122));
    waitUntil([&] { return !shown->picture().isNull(); });
    EXPECT_EQ(requests("GET", "/files/p1"), 1);
    service.history().addFile("v1", 1, "preview", picture({300, 400}, "JPEG"));
    auto *video = preview("video", {{"file_id", "v1"}, {"file_version", 1}, {"duration_ms", 6'000'000}});
    waitUntil([&] { return !video->picture().isNull(); });
    saveScreenshots("media-previews");
    EXPECT_EQ(server().logged("GET", "/v1/files/p1/preview").value(0).rawQuery, "version=4");

    click(shown);
    EXPECT_EQ(opened, 1);
}

TEST_F(MediaMessagePreviewTest, AFailedLoadRetriesWhileTheAccessHoldsAndNeverOpensOnceItIsLost)
{
    // No preview is registered for v1 yet, so the first load fails.
    auto *shown = preview("video", {{"file_id", "v1"}, {"file_version", 1}, {"duration_ms", 65'000}});
    auto *retry = shown->findChild<Button *>("media-preview-retry");
    waitUntil([&] { return shown->failed(); });
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(retry->isEnabled());

    // Bytes that can't be decoded still count as loaded: the failure and the retry go away, but
    // the picture stays null.
    service.history().addFile("v1", 1, "preview", "no picture");
    click(retry);
    waitUntil([&] { return shown->bytes().has_value(); });
    EXPECT_FALSE(shown->failed());
    EXPECT_FALSE(retry->isVisible());
    settle();
    EXPECT_TRUE(shown->picture().isNull());
    saveScreenshots("media-preview");

    // Raising the access version drops the bytes already held. The preview counts as failed again,
    // but now the retry is disabled and a click no longer opens anything.
    state->raiseAccessVersion(directId);
    state->publish();
    EXPECT_TRUE(shown->failed());
    EXPECT_FALSE(shown->bytes());
    EXPECT_FALSE(retry->isEnabled());
    click(shown);
    EXPECT_EQ(opened, 0);
}

TEST_F(MediaMessagePreviewTest, ANewReferenceLoadsOnlyForAnotherFileOrVersion)
{
    service.history().addFile("p1", 1, "preview", picture({100, 100}, "JPEG"));
    service.history().addFile("p1", 2, "preview", picture({100, 100}, "JPEG"));
    auto *shown = preview("image", {{"file_id", "p1"}, {"file_version", 1}});
    waitUntil([&] { return shown->bytes().has_value(); });
    // Only the name differs here, so the bytes stay. The next reference names version 2 and must
    // drop them at once, before the new ones arrive.
    shown->setReference(
        MediaReference("image", MediaMessageBody({{"file_id", "p1"}, {"file_version", 1}, {"name", "b.png"}})));
    EXPECT_TRUE(shown->bytes());
    shown->setReference(MediaReference("image", MediaMessageBody({{"file_id", "p1"}, {"file_version", 2}})));
    EXPECT_FALSE(shown->bytes());
    waitUntil([&] { return shown->bytes().has_value(); });
    // One request for each version; the change of name made none.
    EXPECT_EQ(server().logged("GET", "/v1/files/p1/preview").size(), 2);
}

TEST_F(MediaMessagePreviewTest, WithAnArchiveThePreviewIsKeptThere)
{
    auto archive = std::make_shared<HistoryFiles>(state->api(), state->store(), [] { return true; });
    wait(archive->initialize());
    // The function holds the shared pointer by value, so the archive lives at least as long as the
    // function is kept.
    state->attachments().setArchive([archive] { return archive; });
    const QByteArray bytes = picture({120, 90}, "JPEG");
    service.history().addFile("p1", 3, "preview", bytes);
    auto *shown = preview("image", {{"file_id", "p1"}, {"file_version", 3}});
    waitUntil([&] { return shown->bytes().has_value(); });
    EXPECT_EQ(*shown->bytes(), bytes);
    // The archive finds the bytes by file, version and kind together.
    EXPECT_TRUE(archive->cached("p1", 3, "preview").has_value());
    archive->stop();
}

} // namespace
} // namespace dravik::test
