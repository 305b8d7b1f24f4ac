/*
 * Tells formats apart by fixed signatures near the start of the data and, separately, by the
 * ending of a name. The byte tests go through hasAt(), so short or empty input simply fails to
 * match. isoBrand() serves both detectMediaImageFormat() and looksLikeVideoContainer(): the first
 * picks out the HEIF and AVIF brands, the second takes any other brand for video. A brand added to
 * either list therefore changes both answers.
 */
#include "core/media/media_image_format.h"

#include <QStringList>

#include <array>

namespace dravik {
namespace {

// Enough for a 4-byte field, a 4-byte mark and a 4-byte type, which is how both ISO media and WebP
// files begin.
constexpr qsizetype kSignatureBytes = 12;
constexpr qsizetype kHexPrefixBytes = 16;

const std::array<QByteArrayView, 10> kHeifBrands{"heic", "heix", "hevc", "hevx", "heim",
                                                 "heis", "hevm", "hevs", "mif1", "msf1"};
const std::array<QByteArrayView, 2> kAvifBrands{"avif", "avis"};

bool hasAt(QByteArrayView bytes, qsizetype offset, QByteArrayView text)
{
    // The length test has to come first, as sliced() requires the range to lie inside the view.
    return bytes.size() >= offset + text.size() && bytes.sliced(offset, text.size()) == text;
}

template <std::size_t N>
bool contains(const std::array<QByteArrayView, N> &brands, QByteArrayView brand)
{
    return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

// The brand of an ISO media file, or nothing when the bytes are not one.
std::optional<QByteArrayView> isoBrand(QByteArrayView bytes)
{
    if (bytes.size() < kSignatureBytes || !hasAt(bytes, 4, "ftyp"))
        return std::nullopt;
    // The brand follows the mark: when bytes 4 to 11 read "ftypheic", this gives "heic".
    return bytes.sliced(8, 4);
}

} // namespace

QString label(MediaImageFormat format)
{
    // There is no default case, so compilers can warn when a new format has no label.
    switch (format) {
    case MediaImageFormat::jpeg:
        return "JPEG";
    case MediaImageFormat::png:
        return "PNG";
    case MediaImageFormat::gif:
        return "GIF";
    case MediaImageFormat::webp:
        return "WebP";
    case MediaImageFormat::heif:
        return "HEIC/HEIF";
    case MediaImageFormat::avif:
        return "AVIF";
    case MediaImageFormat::bmp:
        return "BMP";
    case MediaImageFormat::tiff:
        return "TIFF";
    case MediaImageFormat::unknown:
        break;
    }
    return "未知格式";
}

QString fileEnding(MediaImageFormat format)
{
    switch (format) {
    case MediaImageFormat::jpeg:
        return ".jpg";
    case MediaImageFormat::png:
        return ".png";
    case MediaImageFormat::gif:
        return ".gif";
    case MediaImageFormat::webp:
        return ".webp";
    case MediaImageFormat::heif:
        return ".heic";
    case MediaImageFormat::avif:
        return ".avif";
    case MediaImageFormat::bmp:
        return ".bmp";
    case MediaImageFormat::tiff:
        return ".tiff";
    case MediaImageFormat::unknown:
        break;
    }
    // formatFromExtension() doesn't know this ending and reads it back as unknown, whereas each
    // ending above reads back as its own format.
    return ".img";
}

bool isUploadedAsIs(MediaImageFormat format)
{
    return format == MediaImageFormat::jpeg || format == MediaImageFormat::png || format == MediaImageFormat::gif ||
           format == MediaImageFormat::webp;
}

MediaImageFormat detectMediaImageFormat(QByteArrayView bytes)
{
    if (hasAt(bytes, 0, "\xFF\xD8\xFF"))
        return MediaImageFormat::jpeg;
    if (hasAt(bytes, 0, QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return MediaImageFormat::png;
    if (hasAt(bytes, 0, "GIF87a") || hasAt(bytes, 0, "GIF89a"))
        return MediaImageFormat::gif;
    if (bytes.size() >= kSignatureBytes && hasAt(bytes, 0, "RIFF") && hasAt(bytes, 8, "WEBP"))
        return MediaImageFormat::webp;
    if (const auto brand = isoBrand(bytes)) {
        if (contains(kHeifBrands, *brand))
            return MediaImageFormat::heif;
        if (contains(kAvifBrands, *brand))
            return MediaImageFormat::avif;
        // An ISO file of another brand ends here, so that a size field which happens to begin with
        // "BM" or "II" isn't taken for a picture.
        return MediaImageFormat::unknown;
    }
    if (hasAt(bytes, 0, "BM"))
        return MediaImageFormat::bmp;
    if (bytes.size() >= 4 && (hasAt(bytes, 0, "II") || hasAt(bytes, 0, "MM")))
        return MediaImageFormat::tiff;
    return MediaImageFormat::unknown;
}

QString lastSegment(const QString &path)
{
    // lastIndexOf() gives -1 for an absent separator, so a bare name is cut at 0 and kept whole.
    // With both kinds present the later one counts: "C:\a/b.png" gives "b.png".
    const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return path.mid(cut + 1);
}

QString extensionOf(const QString &path)
{
    // Without this step the dot of a folder would count, and "v1.2/photo" would have the ending
    // ".2/photo".
    const QString segment = lastSegment(path);
    const qsizetype dot = segment.lastIndexOf('.');
    return dot < 0 ? QString() : segment.mid(dot).toLower();
}

MediaImageFormat formatFromExtension(const QString &path)
{
    const QString ending = extensionOf(path);
    if (ending == ".heic" || ending == ".heif")
        return MediaImageFormat::heif;
    if (ending == ".avif")
        return MediaImageFormat::avif;
    if (ending == ".bmp")
        return MediaImageFormat::bmp;
    if (ending == ".tif" || ending == ".tiff")
        return MediaImageFormat::tiff;
    if (ending == ".png")
        return MediaImageFormat::png;
    if (ending == ".gif")
        return MediaImageFormat::gif;
    if (ending == ".webp")
        return MediaImageFormat::webp;
    if (ending == ".jpg" || ending == ".jpeg")
        return MediaImageFormat::jpeg;
    return MediaImageFormat::unknown;
}

bool looksLikeImageExtension(const QString &path)
{
    // The same endings as in formatFromExtension(). Keep the two in step: a name accepted here but
    // unknown there would be reported without its format.
    static const QStringList endings{".jpg",  ".jpeg", ".png", ".gif", ".webp", ".heic",
                                     ".heif", ".avif", ".bmp", ".tif", ".tiff"};
    return endings.contains(extensionOf(path));
}

bool looksLikeVideoContainer(QByteArrayView bytes)
{
    if (const auto brand = isoBrand(bytes))
        return !contains(kHeifBrands, *brand) && !contains(kAvifBrands, *brand);
    if (bytes.size() < 8)
        return false;
    // QuickTime files without an "ftyp" box can start with one of these instead, after a 4-byte
    // size.
    return hasAt(bytes, 4, "moov") || hasAt(bytes, 4, "mdat") || hasAt(bytes, 4, "wide");
}

QString hexPrefix(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return "empty";
    // first() must not ask for more than the view holds, hence the minimum. 16 bytes give 32
    // digits, 3 bytes give 6.
    return QString::fromLatin1(bytes.first(std::min(bytes.size(), kHexPrefixBytes)).toByteArray().toHex());
}

} // namespace dravik
