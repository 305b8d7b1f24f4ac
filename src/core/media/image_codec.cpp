/*
 * Decodes image bytes into tightly packed, premultiplied RGBA and encodes RGBA back to JPEG. The
 * format is detected from the bytes: HEIF and AVIF go to the platform's decoder, the others to a
 * Qt reader fixed to that format. Both paths choose the output size by one rule before they
 * convert the pixels. Undecodable input gives an empty result, while the JPEG encoder throws.
 */
#include "core/media/image_codec.h"

#include "core/media/media_image_format.h"

#include "base/background.h"
#include "base/errors.h"
#include "platform/heif_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace dravik {
namespace {

// Qt's own default refuses anything above 128 MB; a reduced decode may need up to the pixel limit's worth.
constexpr int kReaderAllocationLimitMiB = 512;

// Qt's name for the reader of a format, or nothing for those that Qt doesn't read.
QByteArray readerName(MediaImageFormat format)
{
    switch (format) {
    case MediaImageFormat::jpeg:
        return "jpeg";
    case MediaImageFormat::png:
        return "png";
    case MediaImageFormat::gif:
        return "gif";
    case MediaImageFormat::webp:
        return "webp";
    case MediaImageFormat::bmp:
        return "bmp";
    case MediaImageFormat::tiff:
        return "tiff";
    // An empty name tells callers that Qt has no reader to use. HEIF and AVIF end up here too, so
    // a decode must branch off before asking.
    default:
        return {};
    }
}

// Rounds halves away from zero, never below 1.
int scaledSide(int side, double scale)
{
    return std::max(1, int(std::lround(side * scale)));
}

// Fits the longest side to the maximum and never enlarges: 4000 by 3000 with a maximum of 1000
// gives 1000 by 750. A side of 3 scaled by 0.1 would round to 0 and is kept at 1.
std::optional<QSize> targetSize(QSize size, int maxSide)
{
    if (size.width() < 1 || size.height() < 1)
        return std::nullopt;
    const int longest = std::max(size.width(), size.height());
    const double scale = maxSide < longest ? double(maxSide) / longest : 1.0;
    const QSize target(scaledSide(size.width(), scale), scaledSide(size.height(), scale));
    // The limit applies to the reduced size, so a huge source is accepted when its target is small
    // enough.
    if (qint64(target.width()) * target.height() > kDecodedPixelLimit)
        return std::nullopt;
    return target;
}

std::optional<DecodedImage> toDecoded(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (pixels.isNull())
        return std::nullopt;
    DecodedImage decoded{.width = pixels.width(), .height = pixels.height(), .rgba = {}};
    // Copied row by row without padding, because users of the buffer take a row to be exactly four
    // bytes per pixel of width.
    const qsizetype rowBytes = qsizetype(pixels.width()) * 4;
    decoded.rgba.reserve(rowBytes * pixels.height());
    for (int row = 0; row < pixels.height(); ++row)
        decoded.rgba.append(reinterpret_cast<const char *>(pixels.constScanLine(row)), rowBytes);
    return decoded;
}

std::optional<DecodedImage> decodeHeif(const QByteArray &bytes, int maxSide)
{
    // This picture is decoded in full and scaled afterwards, unlike the Qt path, which asks the
    // reader for the smaller size. A null picture has no size, so no target comes out of it
    // either.
    const QImage picture = decodeHeifPicture(bytes);
    const auto target = targetSize(picture.size(), maxSide);
    if (picture.isNull() || !target)
        return std::nullopt;
    if (*target == picture.size())
        return toDecoded(picture);
    return toDecoded(picture.scaled(*target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// A reader fixed to the format that the bytes show, turning pictures upright as their orientation says.
struct FixedReader {
    explicit FixedReader(const QByteArray &bytes, const QByteArray &format)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        reader.setAutoTransform(true);
        reader.setAllocationLimit(kReaderAllocationLimitMiB);
    }

    // Declared before the reader, which points to it: members are destroyed in reverse order, so
    // the buffer outlives its user.
    QBuffer buffer;
    QImageReader reader;
};

} // namespace

std::optional<DecodedImage> decodeImage(const QByteArray &bytes, int maxSide)
{
    const MediaImageFormat format = detectMediaImageFormat(bytes);
    if (format == MediaImageFormat::heif || format == MediaImageFormat::avif)
        return decodeHeif(bytes, maxSide);
    const QByteArray name = readerName(format);
    if (name.isEmpty())
        return std::nullopt;
    FixedReader fixed(bytes, name);
    const auto target = targetSize(fixed.reader.size(), maxSide);
    if (!target)
        return std::nullopt;
    // The reduced size is set before reading, which lets formats that support it decode smaller.
    // Width and height of the result come from the picture read, since turning it upright can swap
    // the sides.
    if (*target != fixed.reader.size())
        fixed.reader.setScaledSize(*target);
    return toDecoded(fixed.reader.read());
}

Task<std::optional<DecodedImage>> decodeImageWithEngine(QByteArray bytes, int maxSide)
{
    // The bytes move into the job, so the caller needn't keep them alive.
    return runInBackground([bytes = std::move(bytes), maxSide] { return decodeImage(bytes, maxSide); });
}

// Asks the reader for the size without requesting the pixels. Formats without a Qt reader, HEIF
// and AVIF among them, give nothing.
std::optional<QSize> imageDimensions(const QByteArray &bytes)
{
    const QByteArray name = readerName(detectMediaImageFormat(bytes));
    if (name.isEmpty())
        return std::nullopt;
    FixedReader fixed(bytes, name);
    const QSize size = fixed.reader.size();
    if (size.width() < 1 || size.height() < 1)
        return std::nullopt;
    return size;
}

QByteArray encodeJpegFromRgba(int width, int height, const QByteArray &rgba)
{
    // A picture of 2 by 2 needs 16 bytes. A shorter buffer would be read past its end, a longer
    // one is accepted and its rest ignored.
    if (width < 1 || height < 1 || rgba.size() < qint64(width) * height * 4)
        throw FormatError("图片像素数据不完整");
    const QImage pixels(reinterpret_cast<const uchar *>(rgba.constData()), width, height, width * 4,
                        QImage::Format_RGBA8888);
    // JPEG keeps no alpha: read as straight colours, the premultiplied ones are written as they are, and dropping
    // the alpha leaves clear pixels black.
    const QImage opaque = pixels.convertToFormat(QImage::Format_RGB888);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(opaque))
        throw FormatError("图片像素数据不完整");
    return jpeg;
}

QImage imageOf(const DecodedImage &decoded)
{
    const QImage view(reinterpret_cast<const uchar *>(decoded.rgba.constData()), decoded.width, decoded.height,
                      decoded.width * 4, QImage::Format_RGBA8888_Premultiplied);
    // The view borrows the caller's buffer, so a deep copy is returned that stays valid after the
    // decoded image is gone.
    return view.copy();
}

} // namespace dravik
