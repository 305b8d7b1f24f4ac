// The first bytes of a picked or received file: telling its format, its size and a video container apart, and
// decoding it as the pipeline would.

#include "fuzz_target.h"

#include "core/media/image_codec.h"
#include "core/media/media_image_format.h"

namespace {

// Small enough that a large claimed picture costs little.
constexpr int kDecodedSide = 64;

} // namespace

DRAVIK_FUZZ_TARGET("image_sniffing")
{
    using namespace dravik;
    const auto format = detectMediaImageFormat(input);
    (void)label(format);
    (void)fileEnding(format);
    (void)looksLikeVideoContainer(input);
    (void)hexPrefix(input);
    const QByteArray bytes = input.toByteArray();
    const auto size = imageDimensions(bytes);
    if (size && (size->width() < 1 || size->height() < 1))
        std::abort();
    const auto decoded = decodeImage(bytes, kDecodedSide);
    if (decoded && decoded->rgba.size() != qsizetype(decoded->width) * decoded->height * 4)
        std::abort();
}
