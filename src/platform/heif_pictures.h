// HEIC and AVIF pictures, which Qt has no reader for. The system's library is loaded on the first call, not at
// start-up. Safe to call on any thread; it blocks, so callers run it in the background.
#pragma once

#include <QByteArrayView>
#include <QImage>

namespace dravik {

// The primary picture, upright, or a null image when the bytes can't be decoded, the picture has more than
// kHeifPixelLimit pixels, or the library is missing.
QImage decodeHeifPicture(QByteArrayView bytes);

inline constexpr qint64 kHeifPixelLimit = 100'000'000;

} // namespace dravik
