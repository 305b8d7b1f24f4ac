/*
 * Checks how a chosen photo becomes an avatar: a PNG, turned upright, whose longer side is at most
 * 512 pixels. Photos are drawn in memory and passed as bytes to normalizeAvatar(), or as a file to
 * prepareAvatarFile(), which writes the result under a new name. Refusals are compared by their
 * exact message, because the message tells which check stopped the photo.
 */
#include "core/avatars/avatar_image.h"

#include "base/files.h"
#include "support/pictures.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QDir>
#include <QImage>

namespace dravik::test {
namespace {

QByteArray photo(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor("#0CA66B"));
    return encoded(image, format);
}

// A JPEG whose EXIF block says "turn a quarter clockwise to show", as cameras write it.
QByteArray turnedJpeg(int width, int height)
{
    auto jpeg = photo(width, height, "jpeg");
    const auto exif = QByteArray::fromHex("ffe10022457869660000"
                                          "4d4d002a00000008"
                                          "0001"
                                          "011200030000000100060000"
                                          "00000000");
    // A JPEG opens with a two-byte marker, so offset 2 puts the block right behind it, ahead of
    // the segments the encoder wrote.
    jpeg.insert(2, exif);
    return jpeg;
}

QSize pngSize(const QByteArray &png)
{
    // The result must be a PNG even when the photo was a JPEG.
    EXPECT_TRUE(png.startsWith(QByteArray::fromHex("89504e470d0a1a0a")));
    return QImage::fromData(png, "png").size();
}

TEST(AvatarImage, ShrinksToTheLongerSideAndTurnsUpright)
{
    // The longer side sets the scale: 4000 x 3000 shrinks by 512/4000 to 512 x 384, and 100 x 1025
    // gives 49.95, rounded to 50. A 300 x 200 photo is not enlarged. The turned one is stored as
    // 1024 x 512, stands upright as 512 x 1024 and so ends as 256 x 512.
    const struct {
        const char *name;
        QByteArray photo;
        QSize expected;
    } cases[] = {
        {"large jpeg", photo(4000, 3000, "jpeg"), {512, 384}},
        {"small png", photo(300, 200, "png"), {300, 200}},
        {"tall png", photo(100, 1025, "png"), {50, 512}},
        {"turned jpeg", turnedJpeg(1024, 512), {256, 512}},
    };
    for (const auto &each : cases)
        EXPECT_EQ(pngSize(wait(normalizeAvatar(each.photo))), each.expected) << each.name;
}

TEST(AvatarImage, RefusesWhatItCannotTake)
{
    // The bytes still begin as a proper JPEG, so the size, one byte above 20 MiB, is what refuses
    // them.
    QByteArray oversized = photo(10, 10, "jpeg");
    oversized.resize(20 * 1024 * 1024 + 1);
    // These bytes start like a PNG and pass the check of the kind, but go on as SVG. They must
    // fail in decoding and not be drawn as the SVG they contain.
    auto svgNamedPng = QByteArray::fromHex("89504e47") + "<svg xmlns='http://www.w3.org/2000/svg'/>";
    // The wide photo has just 40,000 pixels in total, so one long side is enough for a refusal.
    // The cut JPEG must fail as a whole instead of giving a partly decoded picture.
    const struct {
        const char *name;
        QByteArray photo;
        QString message;
    } cases[] = {
        {"over 20 MB", oversized, "原始照片不能超过 20 MB"},
        {"gif", QByteArray("GIF89a\x01\x00\x01\x00", 10), "请选择 PNG 或 JPEG 照片"},
        {"short png signature", QByteArray::fromHex("89504e470d0a1a"), "请选择 PNG 或 JPEG 照片"},
        {"40000 pixels wide", photo(40'000, 1, "png"), "照片尺寸过大，请选择较小的图片"},
        {"not an image behind the signature", svgNamedPng, "照片处理失败，请选择另一张照片"},
        {"cut jpeg", photo(64, 64, "jpeg").left(200), "照片处理失败，请选择另一张照片"},
    };
    for (const auto &each : cases)
        EXPECT_EQ(failure<FormatError>(normalizeAvatar(each.photo)).message(), each.message) << each.name;
}

TEST(AvatarImage, PreparesAnUploadFileBesideTheOthers)
{
    TestPlatform platform;
    const auto temporary = platform.platform().folders.temporary;
    const auto original = platform.root.filePath("photo.jpg");
    writeFile(original, photo(2048, 1024, "jpeg"));

    const auto prepared = wait(prepareAvatarFile(original, temporary));
    EXPECT_EQ(QFileInfo(prepared).absolutePath(), QDir(temporary).absolutePath());
    // The name carries an id in UUID form, so several uploads can be prepared in the same folder
    // without overwriting each other.
    EXPECT_TRUE(QFileInfo(prepared).fileName().contains(QRegularExpression("\\Aavatar-upload-[0-9a-f-]{36}\\.png\\z")));
    EXPECT_EQ(pngSize(readFile(prepared)), QSize(512, 256));

    // The same file is now one byte too long, which shows that the size limit holds for files as
    // well as for bytes.
    QFile(original).resize(20 * 1024 * 1024 + 1);
    EXPECT_EQ(failure<FormatError>(prepareAvatarFile(original, temporary)).message(), "原始照片不能超过 20 MB");
    // A file that is not there is a FileError, distinct from the FormatError for a photo of the
    // wrong kind or size.
    failure<FileError>(prepareAvatarFile(platform.root.filePath("missing.jpg"), temporary));
}

} // namespace
} // namespace dravik::test
