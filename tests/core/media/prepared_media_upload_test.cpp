// Preparing picked files for upload: real HEIC, AVIF, BMP and TIFF files, broken and oversized ones, and the one
// retry after the service could not decode an image.

#include "core/media/image_codec.h"
#include "core/media/media_format_exception.h"
#include "core/media/prepared_media_upload.h"

#include "base/files.h"
#include "support/paths.h"
#include "support/pictures.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

QByteArray fixture(const QString &name)
{
    return readFile(sourcePath("tests/fixtures/media/" + name));
}

// The fixtures' picture: 40 × 20, red on the left, blue on the right.
void expectUprightPicture(const QImage &image)
{
    // ASSERT_EQ returns from this helper alone, so after a wrong size the calling test goes on.
    ASSERT_EQ(image.size(), QSize(40, 20));
    // A picture mirrored or turned by half has the right size, so the colours are needed as well.
    // The samples lie well inside the halves, x 0 to 19 and 20 to 39, and the bounds are loose
    // because JPEG is lossy.
    const QColor left = image.pixelColor(5, 10);
    const QColor right = image.pixelColor(34, 10);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);
}

// A new RGB32 image holds whatever its memory held: it is filled, so that its bytes are the same on every run.
QByteArray encodedFilled(QImage image, const char *format)
{
    // Other formats keep the pixels their test has set. The image is a copy, so filling it doesn't
    // touch the caller's.
    if (image.format() == QImage::Format_RGB32)
        image.fill(Qt::gray);
    return encoded(image, format);
}

// A 24-bit bitmap with 14 + 40 bytes of headers and 16 bytes of pixels, whatever size it claims.
// For 50,000 × 50,000 a reader that believed it would need 7.5 GB.
QByteArray bitmapHeader(qint32 width, qint32 height)
{
    QByteArray header(54, '\0');
    auto put = [&header](int offset, qint32 value) { qToLittleEndian(value, header.data() + offset); };
    header[0] = 'B';
    header[1] = 'M';
    put(2, 54 + 16);
    put(10, 54);
    put(14, 40);
    put(18, width);
    put(22, height);
    qToLittleEndian<quint16>(1, header.data() + 26);
    qToLittleEndian<quint16>(24, header.data() + 28);
    return header + QByteArray(16, '\x7F');
}

// Sources lie in `folder` and prepared files in `temporary` below it, so what a preparation leaves
// behind can be told from what a test wrote.
class PreparedUpload : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString temporary = folder.filePath("temporary");

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    // Also empty when the folder was never created, so this says that nothing is left, not that
    // nothing was written.
    QStringList temporaryFiles() const { return QDir(temporary).entryList(QDir::Files); }

    // Runs a preparation that has to fail with MediaFormatException and returns its sentence, for
    // comparison with the message builders.
    QString refusal(const QString &path)
    {
        return failure<MediaFormatException>(prepareImageForUpload(path, temporary)).message();
    }
};

TEST_F(PreparedUpload, RealPicturesBecomeUprightJpegs)
{
    for (const QString name : {"picture.heic", "rotated.heic", "picture.avif", "picture.bmp", "rotated.tiff"}) {
        SCOPED_TRACE(name.toStdString());
        const QString source = write("IMG 0001 " + name, fixture(name));
        PreparedMediaUpload prepared = wait(prepareImageForUpload(source, temporary));

        EXPECT_TRUE(prepared.temporary());
        // The spaces of the name become underscores, the old suffix goes and 36 characters of hex
        // digits and dashes follow: "IMG 0001 picture.heic" gives "IMG_0001_picture-….jpg".
        const QRegularExpression expected("/temporary/IMG_0001_(picture|rotated)-[0-9a-f-]{36}\\.jpg\\z");
        EXPECT_TRUE(expected.match(prepared.path()).hasMatch()) << prepared.path().toStdString();
        const QByteArray jpeg = readFile(prepared.path());
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
        expectUprightPicture(QImage::fromData(jpeg, "jpeg"));

        wait(prepared.dispose());
        // Disposing twice is allowed; the second call changes nothing.
        wait(prepared.dispose());
        EXPECT_TRUE(prepared.disposed());
        EXPECT_FALSE(QFile::exists(prepared.path()));
        EXPECT_TRUE(QFile::exists(source));
    }
}

TEST_F(PreparedUpload, AcceptedFormatsGoAsTheyAreWhateverTheirName)
{
    // PNG bytes under a .jpg name: the content decides, so the file goes up unchanged from its own
    // path.
    const QByteArray png = encodedFilled(QImage(3, 2, QImage::Format_RGB32), "png");
    const QString source = write("photo.jpg", png);
    PreparedMediaUpload prepared = wait(prepareImageForUpload(source, temporary));
    EXPECT_EQ(prepared.path(), source);
    EXPECT_FALSE(prepared.temporary());
    // The prepared path is the user's own file here, so dispose() must not delete it.
    wait(prepared.dispose());
    EXPECT_TRUE(QFile::exists(source));

    // Exactly the limit passes the size check, and the file is not read past its start.
    QFile large(folder.filePath("large.png"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // 32 bytes hold the PNG signature and the picture's dimensions but no pixels. The file could
    // not be decoded, so its acceptance shows that nobody tried.
    large.write(png.first(32));
    ASSERT_TRUE(large.resize(kImageFileLimitBytes));
    large.close();
    EXPECT_FALSE(wait(prepareImageForUpload(large.fileName(), temporary)).temporary());
}

TEST_F(PreparedUpload, EachFailureHasItsSentenceAndLeavesNoFile)
{
    const QByteArray heic = fixture("picture.heic");
    const QByteArray text = "just some notes, not a picture";
    const QString hex = hexPrefix(text);

    EXPECT_EQ(refusal(write("empty.png", {})), emptyImageMessage("empty.png"));
    // The length is given because the literal holds zero bytes and would otherwise end at the
    // first. The four bytes and "ftypisom" open an MP4 file, and that outweighs the .jpg name.
    EXPECT_EQ(refusal(write("clip.jpg", QByteArray("\0\0\0\x18", 4) + "ftypisom" + QByteArray(20, '\0'))),
              videoChosenAsImageMessage("clip.jpg"));
    EXPECT_EQ(refusal(write("notes.txt", text)),
              unsupportedImageMessage(false, MediaImageFormat::unknown, hex, "notes.txt"));
    // With an image's name the same bytes go to the decoder first, and their label comes from the name; an SVG
    // named .png is never rendered.
    EXPECT_EQ(refusal(write("x.png", text)), unsupportedImageMessage(true, MediaImageFormat::unknown, hex, "x.png"));
    // The expected prefix is built from the first 22 characters alone, so hexPrefix() must not
    // reach beyond them.
    EXPECT_EQ(refusal(write("x.png", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>")),
              unsupportedImageMessage(true, MediaImageFormat::unknown, hexPrefix("<svg xmlns='http://www"), "x.png"));
    // The first 200 bytes still identify the format, so the message says HEIF although decoding
    // fails.
    EXPECT_EQ(refusal(write("cut.heic", heic.first(200))),
              unsupportedImageMessage(true, MediaImageFormat::heif, hexPrefix(heic), "cut.heic"));
    // A bitmap that claims 50,000 × 50,000 pixels is refused by the reader's limit, not allocated.
    const QByteArray huge = bitmapHeader(50'000, 50'000);
    EXPECT_EQ(refusal(write("huge.bmp", huge)),
              unsupportedImageMessage(true, MediaImageFormat::bmp, hexPrefix(huge), "huge.bmp"));

    QFile tooLarge(folder.filePath("too-large.png"));
    ASSERT_TRUE(tooLarge.open(QIODevice::WriteOnly));
    // One byte more than the limit. The file has no picture in it, yet the answer is about its
    // size, so size is checked before content.
    ASSERT_TRUE(tooLarge.resize(kImageFileLimitBytes + 1));
    tooLarge.close();
    EXPECT_EQ(refusal(tooLarge.fileName()), kTooLargeImageMessage);

    EXPECT_TRUE(temporaryFiles().isEmpty());
    // A file that can't be read is a FileError, not a sentence about its format.
    failure<FileError>(prepareImageForUpload(folder.filePath("missing.heic"), temporary));
}

TEST(ImageCodec, DecodesStraightToTheReducedSizeAndWritesClearPixelsBlack)
{
    // The longer side goes from 5000 to 2560, a factor of 0.512, and 4000 × 0.512 = 2048. The
    // bytes are RGBA without row padding, four for each pixel.
    const QByteArray jpeg = encodedFilled(QImage(5000, 4000, QImage::Format_RGB32), "jpeg");
    const auto reduced = wait(decodeImageWithEngine(jpeg, kUploadImageMaxSide));
    ASSERT_TRUE(reduced);
    EXPECT_EQ(QSize(reduced->width, reduced->height), QSize(2560, 2048));
    EXPECT_EQ(reduced->rgba.size(), 2560 * 2048 * 4);
    // A picture below the limit keeps its size: it is reduced, never enlarged.
    const auto small = decodeImage(fixture("picture.bmp"), kUploadImageMaxSide);
    ASSERT_TRUE(small);
    EXPECT_EQ(QSize(small->width, small->height), QSize(40, 20));

    QImage clear(4, 4, QImage::Format_ARGB32);
    // JPEG has no alpha, so the red hidden under alpha 0 could come through. value() is the
    // largest of the three channels, so a low one rules out red as well.
    clear.fill(QColor(255, 0, 0, 0));
    const QByteArray png = encodedFilled(clear, "png");
    const auto decoded = decodeImage(png, kUploadImageMaxSide);
    ASSERT_TRUE(decoded);
    const QImage written = QImage::fromData(encodeJpegFromRgba(decoded->width, decoded->height, decoded->rgba));
    EXPECT_LT(written.pixelColor(1, 1).value(), 10);

    // Red, green and blue differ within each pixel, so channels in the wrong order would show.
    QImage twoColours(2, 1, QImage::Format_ARGB32);
    twoColours.setPixelColor(0, 0, QColor(0x12, 0x34, 0x56));
    twoColours.setPixelColor(1, 0, QColor(0xFE, 0xDC, 0xBA));
    const auto pixels = decodeImage(encodedFilled(twoColours, "png"), kUploadImageMaxSide);
    ASSERT_TRUE(pixels);
    const QImage drawn = imageOf(*pixels);
    EXPECT_EQ(drawn.pixelColor(0, 0), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(drawn.pixelColor(1, 0), QColor(0xFE, 0xDC, 0xBA));

    // 2 × 2 pixels need 16 bytes: 15 are refused, and so is a width of 0.
    EXPECT_THROW(encodeJpegFromRgba(2, 2, QByteArray(15, '\0')), FormatError);
    EXPECT_THROW(encodeJpegFromRgba(0, 2, QByteArray(16, '\0')), FormatError);
}

// A service that refuses the first `refusals` uploads with the given code, and records what it was handed.
struct RefusingService {
    int refusals = 0;
    QString code = "invalid_media";
    QStringList uploaded;
    QList<bool> existedWhenUploaded;
};

Task<QJsonObject> uploadTo(std::shared_ptr<RefusingService> service, QString path)
{
    service->uploaded.append(path);
    // Looked up during the upload, because a temporary file is deleted before the test could check
    // it.
    service->existedWhenUploaded.append(QFile::exists(path));
    // The path is already in the list: with refusals = 1 the first upload sees 1 <= 1 and fails,
    // the second sees 2 and passes.
    if (service->uploaded.size() <= service->refusals)
        throw ApiException(415, service->code, "无法解码");
    co_return QJsonObject{{"id", "file-1"}};
}

TEST_F(PreparedUpload, TheServiceRefusingAnImageLeadsToOneLocalJpeg)
{
    const QByteArray png = encodedFilled(QImage(8, 8, QImage::Format_RGB32), "png");
    const QString source = write("a.png", png);
    auto upload = [](std::shared_ptr<RefusingService> service) {
        return [service](QString path) { return uploadTo(service, std::move(path)); };
    };

    // The first upload is the source itself and the second the JPEG made from it, which must last
    // through its upload and be gone afterwards.
    auto once = std::make_shared<RefusingService>(RefusingService{.refusals = 1});
    EXPECT_EQ(wait(uploadImageWithLocalFallback(source, upload(once), source, temporary))["id"], "file-1");
    ASSERT_EQ(once->uploaded.size(), 2);
    EXPECT_TRUE(once->uploaded[1].endsWith(".jpg"));
    EXPECT_TRUE(once->existedWhenUploaded[1]);
    EXPECT_TRUE(temporaryFiles().isEmpty());

    // A second refusal is final: there is no third upload. The service's own reason is put at the
    // end of the sentence.
    auto always = std::make_shared<RefusingService>(RefusingService{.refusals = 2});
    const QString message =
        failure<MediaFormatException>(uploadImageWithLocalFallback(source, upload(always), source, temporary))
            .message();
    EXPECT_TRUE(message.startsWith("“a.png”已在本机重新压缩为 JPEG，服务端仍无法解码。")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("（服务端：无法解码）"));
    EXPECT_EQ(always->uploaded.size(), 2);
    EXPECT_TRUE(temporaryFiles().isEmpty());

    // "invalid_media" leads to a local JPEG; another code such as this one reaches the caller as
    // the original ApiException.
    auto otherCode = std::make_shared<RefusingService>(RefusingService{.refusals = 1, .code = "too_large"});
    EXPECT_EQ(failure<ApiException>(uploadImageWithLocalFallback(source, upload(otherCode), source, temporary)).code(),
              "too_large");
    // The last argument, false, turns the fallback off even for "invalid_media". The sum of 2
    // below is one upload for each service.
    auto notAllowed = std::make_shared<RefusingService>(RefusingService{.refusals = 1});
    failure<ApiException>(uploadImageWithLocalFallback(source, upload(notAllowed), source, temporary, false));
    EXPECT_EQ(otherCode->uploaded.size() + notAllowed->uploaded.size(), 2);

    // A file that can't be decoded at all says so with the service's reason.
    const QString broken = write("b.png", QByteArray("\x89PNG\r\n\x1A\n", 8) + "garbage");
    auto refusing = std::make_shared<RefusingService>(RefusingService{.refusals = 1});
    EXPECT_EQ(failure<MediaFormatException>(uploadImageWithLocalFallback(broken, upload(refusing), broken, temporary))
                  .message(),
              "“b.png”服务端无法解码（无法解码），" + reencodeImageFailedMessage("b.png"));
}

} // namespace
} // namespace dravik::test
