/*
 * Takes a picked photo through a size check, a signature check, a scaled decode and a PNG encode,
 * and refuses it at any of those steps with a FormatError. prepareAvatarFile() wraps that path
 * between a file read and a file write, while normalizeAvatar() serves callers that already hold
 * the bytes. The cheap checks come first, so a photo they refuse costs no decoding.
 */
#include "core/avatars/avatar_image.h"

#include "base/background.h"
#include "base/files.h"
#include "base/ids.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace dravik {
namespace {

constexpr qint64 kMaxPhotoPixels = 120'000'000;
constexpr int kMaxPhotoSidePixels = 32'768;

const char *const kPhotoTooLarge = "原始照片不能超过 20 MB";
const char *const kNotPngOrJpeg = "请选择 PNG 或 JPEG 照片";
const char *const kTooManyPixels = "照片尺寸过大，请选择较小的图片";
const char *const kProcessingFailed = "照片处理失败，请选择另一张照片";

// Only the first four bytes of the PNG signature are compared.
const QByteArray kPngStart = QByteArray::fromHex("89504e47");
const QByteArray kJpegStart = QByteArray::fromHex("ffd8ff");

// The reader's format is fixed from the signature, so nothing else hiding behind it is ever decoded.
QByteArray photoFormat(const QByteArray &photo)
{
    if (photo.size() >= 8 && photo.startsWith(kPngStart))
        return "png";
    if (photo.size() >= 3 && photo.startsWith(kJpegStart))
        return "jpeg";
    throw FormatError(kNotPngOrJpeg);
}

int scaledSide(int side, double scale)
{
    // The floor of 1 keeps very narrow photos decodable: 20000 x 10 gives scale 0.0256, and 10 *
    // 0.0256 = 0.256 would round to a height of 0.
    return std::max(1, int(std::lround(side * scale)));
}

QByteArray encodePng(const QImage &image)
{
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "png");
    if (!writer.write(image))
        return {};
    return png;
}

// Blocking: decodes straight to the target size, then encodes.
QByteArray shrinkToPng(const QByteArray &photo, const QByteArray &format)
{
    QBuffer in;
    in.setData(photo);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, format);
    reader.setAutoDetectImageFormat(false);
    // The header's size is the stored one; the scaled size applies to it, and the turn comes after.
    reader.setAutoTransform(true);
    const auto size = reader.size();
    if (!size.isValid())
        throw FormatError(kProcessingFailed);
    // Judged from the header, before read() decodes the pixels. The product is taken in 64 bits
    // because the side limits are tested after it: 60000 x 60000 is 3.6 billion, more than an int
    // holds.
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() > kMaxPhotoPixels ||
        size.width() > kMaxPhotoSidePixels || size.height() > kMaxPhotoSidePixels)
        throw FormatError(kTooManyPixels);

    // Capped at 1.0 so that small photos are not enlarged: 4000 x 3000 gives 0.128 and so 512 x
    // 384, while 300 x 200 keeps its size.
    const double scale = std::min(1.0, double(kAvatarSidePixels) / std::max(size.width(), size.height()));
    reader.setScaledSize(QSize(scaledSide(size.width(), scale), scaledSide(size.height(), scale)));
    const auto image = reader.read();
    const auto png = image.isNull() ? QByteArray() : encodePng(image);
    if (png.isEmpty() || png.size() > kMaxAvatarPngBytes)
        throw FormatError(kProcessingFailed);
    return png;
}

} // namespace

Task<QByteArray> normalizeAvatar(QByteArray photo)
{
    if (photo.size() > kMaxAvatarPhotoBytes)
        throw FormatError(kPhotoTooLarge);
    const auto format = photoFormat(photo);
    co_return co_await runInBackground([photo, format] { return shrinkToPng(photo, format); });
}

Task<QString> prepareAvatarFile(QString path, QString temporaryFolder)
{
    const auto photo = co_await runInBackground([path] {
        // Asked before reading, so an oversized file is not loaded; normalizeAvatar() repeats the
        // test on the bytes actually read.
        if (QFileInfo(path).size() > kMaxAvatarPhotoBytes)
            throw FormatError(kPhotoTooLarge);
        return readFile(path);
    });
    const auto png = co_await normalizeAvatar(photo);
    const auto target = temporaryFolder + "/avatar-upload-" + newUuid() + ".png";
    co_await runInBackground([target, png] { writeFile(target, png); });
    co_return target;
}

} // namespace dravik
