/*
 * Checks what a MediaReference makes of a message body: a file name fit for saving, the version,
 * the duration and the shape to draw. Two free functions are covered too, one telling pictures and
 * videos apart by the path's ending and one writing a duration as minutes and seconds.
 */
#include "core/chat/media_reference.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

MediaReference reference(const QString &kind, const QJsonObject &body)
{
    return MediaReference(kind, MediaMessageBody(body));
}

TEST(MediaReference, NamesAreSafeAndEndAsTheirKind)
{
    struct Case {
        QString kind;
        QJsonValue name;
        QString expected;
    };
    // Outer blanks are trimmed and each unfit character becomes one underscore, so x/y\z followed
    // by a control character and a bar gives x_y_z__. A name with nothing usable falls back to a
    // default for the kind. An ending that doesn't belong to the kind is kept and the right one
    // added, as in photo.mp4.jpg for an image.
    const QList<Case> cases{
        {"image", QJsonValue::Undefined, "图片.jpg"},
        {"video", QJsonValue::Undefined, "视频.mp4"},
        {"image", "..", "图片.jpg"},
        {"image", "   ", "图片.jpg"},
        {"image", "a:b?.png", "a_b_.png"},
        {"image", " x/y\\z\x01|.GIF ", "x_y_z__.GIF"},
        {"video", "CLIP.MOV", "CLIP.MOV"},
        // A file that claims to be a video is never handed on as something the system would run.
        {"video", "x.bat", "x.bat.mp4"},
        {"image", "photo.mp4", "photo.mp4.jpg"},
        {"image", "photo.jpeg.txt", "photo.jpeg.txt.jpg"},
    };
    for (const auto &[kind, name, expected] : cases) {
        QJsonObject body{{"file_id", "f1"}};
        // An undefined name leaves the key out altogether, which is how the first two rows get
        // their default.
        if (!name.isUndefined())
            body["name"] = name;
        EXPECT_EQ(reference(kind, body).name(), expected) << name.toString().toStdString();
    }
}

TEST(MediaReference, ReadsVersionDurationAndAClampedRatio)
{
    const auto plain = reference("image", {{"file_id", "f1"}});
    EXPECT_EQ(plain.version(), 0);
    EXPECT_FALSE(plain.pinned());
    EXPECT_FALSE(plain.video());
    EXPECT_DOUBLE_EQ(plain.aspectRatio(), 1.0);
    EXPECT_EQ(plain.duration(), "00:00");

    const auto video = reference("video", {{"file_id", "f1"}, {"file_version", 3}, {"duration_ms", 65'400}});
    EXPECT_TRUE(video.pinned());
    EXPECT_TRUE(video.video());
    EXPECT_EQ(video.duration(), "01:05");

    // Width over height, held between 0.6 and 1.8: 4000/1000 is 4 and becomes 1.8, 1000/4000 is
    // 0.25 and becomes 0.6. A height of 0 counts as 1, so 1200 also ends at 1.8, while 300/200
    // stays 1.5.
    EXPECT_DOUBLE_EQ(reference("image", {{"width", 4000}, {"height", 1000}}).aspectRatio(), 1.8);
    EXPECT_DOUBLE_EQ(reference("image", {{"width", 1000}, {"height", 4000}}).aspectRatio(), 0.6);
    EXPECT_DOUBLE_EQ(reference("image", {{"width", 1200}, {"height", 0}}).aspectRatio(), 1.8);
    EXPECT_DOUBLE_EQ(reference("image", {{"width", 300}, {"height", 200}}).aspectRatio(), 1.5);
}

TEST(MediaKindForPath, GoesByTheEndingWhateverItsCase)
{
    // Only the last ending counts, and a bare "png" without a dot has none.
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {"a/b/CLIP.MOV", "video"}, {"x.m4v", "video"}, {"shot.HEIC", "image"}, {"scan.tiff", "image"},
        {"photo.jpeg.txt", {}},    {"png", {}},        {"movie.mp4.exe", {}},  {"archive.tar.gz", {}},
    };
    for (const auto &[path, kind] : cases)
        EXPECT_EQ(mediaKindForPath(path), kind) << path.toStdString();
}

TEST(MediaTime, PadsMinutesAndSeconds)
{
    // Part seconds are dropped, so 59,999 ms is still 00:59. There are no hours: 6000 s runs on to
    // 100 minutes.
    EXPECT_EQ(mediaTime(0s), "00:00");
    EXPECT_EQ(mediaTime(65s), "01:05");
    EXPECT_EQ(mediaTime(59'999ms), "00:59");
    EXPECT_EQ(mediaTime(6000s), "100:00");
}

} // namespace
} // namespace dravik::test
