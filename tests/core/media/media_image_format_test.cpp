// Recognising formats from bytes and names, and the sentences that tell the user what went wrong.

#include "core/media/media_format_exception.h"
#include "core/media/media_image_format.h"
#include "core/media/prepared_media_upload.h"

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// All of a literal's bytes, zeros included.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

QByteArray iso(const QByteArray &brand)
{
    return QByteArray("\0\0\0\x1C", 4) + "ftyp" + brand + QByteArray(4, '\0');
}

TEST(MediaImageFormat, ComesFromTheFirstBytes)
{
    const struct {
        QByteArray bytes;
        MediaImageFormat format;
        bool video;
    } cases[] = {
        {"\xFF\xD8\xFF", MediaImageFormat::jpeg, false},
        {raw("\x89PNG\r\n\x1A\n"), MediaImageFormat::png, false},
        {raw("\x89PNG\r\n\x1A"), MediaImageFormat::unknown, false},
        {"GIF89a", MediaImageFormat::gif, false},
        {"RIFF\x10\x20\x30\x40WEBP", MediaImageFormat::webp, false},
        {iso("mif1"), MediaImageFormat::heif, false},
        {iso("heic"), MediaImageFormat::heif, false},
        {iso("avis"), MediaImageFormat::avif, false},
        {iso("AVIF"), MediaImageFormat::unknown, true},
        // An ISO file of another brand is never taken for a bitmap, whatever follows.
        {iso("isom"), MediaImageFormat::unknown, true},
        {raw("BM\x36\0"), MediaImageFormat::bmp, false},
        {"II*", MediaImageFormat::unknown, false},
        {raw("II*\0"), MediaImageFormat::tiff, false},
        {raw("MM\0*"), MediaImageFormat::tiff, false},
        {raw("\0\0\0\x08moov"), MediaImageFormat::unknown, true},
        {raw("\0\0\0\x08moo"), MediaImageFormat::unknown, false},
        {"", MediaImageFormat::unknown, false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.bytes.toHex().toStdString());
        EXPECT_EQ(detectMediaImageFormat(entry.bytes), entry.format);
        EXPECT_EQ(looksLikeVideoContainer(entry.bytes), entry.video);
    }
}

TEST(MediaImageFormat, NamesAreJudgedByTheirLastSegment)
{
    EXPECT_EQ(extensionOf("C:\\photos.d\\IMG.HEIC"), ".heic");
    EXPECT_EQ(extensionOf("/a.b/README"), "");
    EXPECT_EQ(formatFromExtension("x.TIF"), MediaImageFormat::tiff);
    EXPECT_EQ(formatFromExtension("x.jpeg"), MediaImageFormat::jpeg);
    EXPECT_EQ(formatFromExtension("x.svg"), MediaImageFormat::unknown);
    EXPECT_TRUE(looksLikeImageExtension("a/b.Avif"));
    EXPECT_FALSE(looksLikeImageExtension("notes.txt"));
    EXPECT_EQ(hexPrefix(""), "empty");
    EXPECT_EQ(hexPrefix(QByteArray(40, '\xAB')), QString("ab").repeated(16));
}

TEST(MediaImageFormat, TheUnsupportedSentenceNamesWhatWasFound)
{
    EXPECT_EQ(unsupportedImageMessage(false, MediaImageFormat::unknown, "6869", "notes.txt"),
              "“notes.txt”不是服务端支持的图片格式（文件头 6869）。服务端仅支持 JPEG、PNG、GIF、WebP；HEIC/HEIF "
              "照片会自动尝试转换。请先转换为 JPEG 后上传。");
    // An unrecognised file takes its label from its name.
    EXPECT_EQ(unsupportedImageMessage(true, MediaImageFormat::unknown, "6869", "x.png"),
              "“x.png”是 PNG 图片（PNG，文件头 6869），服务端仅支持 JPEG、PNG、GIF、WebP，当前设备未能自动转换。"
              "请先转换为 JPEG 后上传。");
    EXPECT_EQ(unsupportedImageMessage(true, MediaImageFormat::unknown, "00", "x.dat"),
              "“x.dat”是 未知格式 图片（文件头 00），服务端仅支持 JPEG、PNG、GIF、WebP，当前设备未能自动转换。"
              "请先转换为 JPEG 后上传。");
    EXPECT_TRUE(unsupportedImageMessage(true, MediaImageFormat::heif, "00", "a.heic")
                    .endsWith("（HEIC/HEIF，文件头 00），服务端仅支持 JPEG、PNG、GIF、WebP，当前设备未能自动转换。"
                              "请在相机设置中选择 JPEG/“兼容性最佳”后重拍，或先把照片导出为 JPEG 再上传。"));
}

TEST(MediaImageFormat, SafeBaseNamesKeepLettersDigitsAndChinese)
{
    const std::pair<QString, QString> cases[] = {
        {"IMG 0001.HEIC", "IMG_0001"}, {".hidden", "hidden"},      {"...", "image"},
        {"照片 (1).jpg", "照片_1_"},   {"a/b:c.d.png", "a_b_c.d"}, {"__x.png", "x"},
    };
    for (const auto &[name, stem] : cases)
        EXPECT_EQ(safeBaseName(name), stem) << name.toStdString();
}

} // namespace
} // namespace dravik::test
