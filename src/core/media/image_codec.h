// Decoding pictures to pixels and encoding pixels as JPEG. The reader is always told the format that the bytes
// show, never left to guess from content or name, and decodes straight to the reduced size where it can.
// Everything here blocks: run it in the background.
#pragma once

#include "base/task.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace dravik {

// Width × height pixels of 4 bytes, R, G, B, A, the colours premultiplied by alpha, rows top to bottom, unpadded.
struct DecodedImage {
    int width = 0;
    int height = 0;
    QByteArray rgba;
};

inline constexpr qint64 kDecodedPixelLimit = 40'000'000;
inline constexpr int kJpegQuality = 88;

// The first frame, upright, with its longest side at most maxSide (never enlarged). Nothing when the bytes are not
// a picture of a recognised format or the result would exceed kDecodedPixelLimit.
std::optional<DecodedImage> decodeImage(const QByteArray &bytes, int maxSide);
// The same, in the background.
Task<std::optional<DecodedImage>> decodeImageWithEngine(QByteArray bytes, int maxSide);
// The stored size from the header of a picture of a recognised format, when both sides are above 0.
std::optional<QSize> imageDimensions(const QByteArray &bytes);

// The pixels as an image of their own, for drawing.
QImage imageOf(const DecodedImage &decoded);

// Throws a FormatError "图片像素数据不完整" when a side is below 1 or the pixels are too few.
QByteArray encodeJpegFromRgba(int width, int height, const QByteArray &rgba);

} // namespace dravik
