/*
 * Reads copied files and a bitmap from the clipboard, then has a background job turn them into
 * image files in one folder. The job takes the files first and the bitmap last, and drops repeats
 * by the digest of their bytes or, between a file and the bitmap, by their pixels. Each picture is
 * then copied, re-encoded, converted or reduced, depending on its format and pixel count. The
 * job's object owns the written files until the collector marks them as handed over and wraps them
 * in pending images.
 */
#include "core/media/clipboard_image_collector.h"

#include "core/media/image_codec.h"
#include "core/media/media_format_exception.h"
#include "core/media/media_image_format.h"
#include "core/media/prepared_media_upload.h"

#include "base/background.h"
#include "base/clock.h"
#include "base/digest.h"
#include "base/files.h"
#include "base/ids.h"
#include "platform/clipboard.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace dravik {
namespace {

// A bitmap's PNG above this is sent as JPEG instead.
constexpr qint64 kBitmapPngLimitBytes = 99'614'720;
// This is 100 MiB, 5 MiB above the PNG limit. It is checked against the encoded bitmap, after the
// change to JPEG if there was one.
constexpr qint64 kPastedFileLimitBytes = 104'857'600;
// Large pictures are decoded to at most this side, which keeps them within the pixel limit.
constexpr int kDownscaleMaxSide = 6324;
const QString kGenericFailure = "剪贴板图片处理失败，请重试或先保存为文件再发送。";
const QString kUndecodableBitmap = "剪贴板中的图片无法解码，请重新复制或先保存为文件。";
const QString kBitmapTooLarge = "剪贴板图片过大，请先压缩后再发送。";

// A written copy and what is known about it. Width and height stay unset for converted pictures,
// whose final size is not read here.
struct CollectedImage {
    QString name;
    QString path;
    std::optional<int> width;
    std::optional<int> height;
};

// One paste's work on bytes, all of it blocking; it runs in the background.
class Collection {
public:
    Collection(QString folder, QDateTime pastedAt)
        : m_folder(std::move(folder))
        , m_pastedAt(std::move(pastedAt))
    {
    }
    // A second object with the same paths would delete the first one's files when destroyed.
    Q_DISABLE_COPY_MOVE(Collection)

    // Copies that no pending image took over, as when the collector went before the work was done, are deleted.
    ~Collection()
    {
        if (handedOver)
            return;
        for (const CollectedImage &image : images)
            QFile::remove(image.path);
    }

    // The background job writes these members and the collector reads them only after awaiting it,
    // so they need no lock.
    QList<CollectedImage> images;
    std::optional<QString> error;
    bool handedOver = false;

    void collect(const QStringList &files, const QByteArray &bitmap);

private:
    void collectFile(const QString &entry, const std::optional<QString> &bitmapFingerprint, bool &sameAsBitmap);
    std::optional<CollectedImage> fromBytes(const QByteArray &bytes, const std::optional<QString> &name);
    CollectedImage fromBitmap(const QByteArray &bytes, const std::optional<QString> &name);
    CollectedImage converted(const QByteArray &bytes, const std::optional<QString> &name, MediaImageFormat format);
    std::optional<CollectedImage> downscaled(const QByteArray &bytes, const std::optional<QString> &name);
    QString write(const QByteArray &bytes, const QString &ending);
    QString displayName(const std::optional<QString> &name, const QString &ending) const;
    void recordFailure(const std::exception_ptr &failure);

    QString m_folder;
    QDateTime m_pastedAt;
    // Digests of the raw bytes met so far. Files and the bitmap share the set, so equal bytes
    // count once wherever they came from.
    QSet<QString> m_seen;
};

// A plain path is returned unchanged. An entry with a scheme other than a local file's gives
// nothing and is skipped without an error.
std::optional<QString> localPath(const QString &entry)
{
    if (entry.startsWith("file://")) {
        const QUrl url(entry);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        return url.toLocalFile();
    }
    if (entry.contains("://"))
        return std::nullopt;
    return entry;
}

// A picture whose alpha is zero everywhere was meant to be opaque; a single visible pixel says otherwise.
QImage opaqueIfNeeded(QImage image)
{
    if (!image.hasAlphaChannel())
        return image;
    // ARGB32 guarantees the layout that reading a scan line as QRgb values relies on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < image.height(); ++row) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            if (qAlpha(pixels[column]) != 0)
                return image;
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// A quality of -1 leaves the choice to the format's writer. A failed write throws the message that
// the user is shown.
QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        throw MediaFormatException(kGenericFailure);
    return bytes;
}

// Gives a null image, not an error, for anything it won't read, and the caller then has no
// fingerprint. The size is tested before the pixels are decoded: 8000 by 5000 is exactly
// 40,000,000 and passes, 8001 by 5000 does not.
QImage readFixed(const QByteArray &bytes, const char *format, bool onlyOneFrame)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.width() < 1 || size.height() < 1 || qint64(size.width()) * size.height() > kClipboardPixelLimit)
        return {};
    if (onlyOneFrame && reader.imageCount() > 1)
        return {};
    return reader.read();
}

// The size and the digest of the pixels, so that a file and a picture showing the same thing match. Only PNG and
// BMP are compared, the forms in which programs put a copied picture on the clipboard.
std::optional<QString> pixelFingerprint(const QByteArray &bytes)
{
    const MediaImageFormat format = detectMediaImageFormat(bytes);
    if (format != MediaImageFormat::png && format != MediaImageFormat::bmp)
        return std::nullopt;
    QImage image = readFixed(bytes, format == MediaImageFormat::png ? "png" : "bmp", true);
    if (image.isNull())
        return std::nullopt;
    // The bitmap that is sent loses an alpha of all zeros too. Without the same step here, such a
    // BMP could not match a PNG of the same picture.
    if (format == MediaImageFormat::bmp)
        image = opaqueIfNeeded(image);
    // One common layout makes the digest independent of how each format stores its pixels.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    Sha256 digest;
    for (int row = 0; row < image.height(); ++row)
        digest.add(QByteArrayView(image.constScanLine(row), qsizetype(image.width()) * 4));
    // The size is part of the result because pictures of one colour with 2 by 8 and 4 by 4 pixels
    // have the same 64 bytes.
    return QString::number(image.width()) + "x" + QString::number(image.height()) + ":" + digest.hex();
}

void Collection::collect(const QStringList &files, const QByteArray &bitmap)
{
    // Decoding the bitmap for its fingerprint is only worth it if there are files to compare it
    // with.
    std::optional<QString> bitmapFingerprint;
    if (!bitmap.isEmpty() && !files.isEmpty())
        bitmapFingerprint = pixelFingerprint(bitmap);
    // Files go before the bitmap, so when both show one picture the file's version, which has a
    // name, is kept.
    bool sameAsBitmap = false;
    for (const QString &entry : files)
        collectFile(entry, bitmapFingerprint, sameAsBitmap);
    if (bitmap.isEmpty())
        return;
    // Must be read before the insert below, which would make every bitmap look already seen.
    const bool newBytes = !m_seen.contains(sha256Hex(bitmap));
    m_seen.insert(sha256Hex(bitmap));
    // Equal bytes or equal pixels are enough to drop the bitmap. A copied PNG beside a BMP of the
    // same picture differs in bytes but matches in pixels, so one image results.
    if (!newBytes || sameAsBitmap)
        return;
    try {
        if (auto image = fromBytes(bitmap, std::nullopt))
            images.append(*image);
    } catch (...) {
        recordFailure(std::current_exception());
    }
}

void Collection::collectFile(const QString &entry, const std::optional<QString> &bitmapFingerprint, bool &sameAsBitmap)
{
    const auto path = localPath(entry);
    // The ending is tested before the file is read, so large files of other kinds cost nothing.
    // Folders and missing files stop here too.
    if (!path || !looksLikeImageExtension(*path) || !QFileInfo(*path).isFile())
        return;
    QByteArray bytes;
    try {
        bytes = readFile(*path);
    } catch (const Error &) {
        // A file that can't be read is passed over silently; only failures in processing its bytes
        // are recorded.
        return;
    }
    const QString digest = sha256Hex(bytes);
    if (m_seen.contains(digest))
        return;
    // Marked before processing, so the same bytes under a second name are not tried again, even if
    // this attempt fails.
    m_seen.insert(digest);
    try {
        const auto image = fromBytes(bytes, lastSegment(*path));
        if (!image)
            return;
        // Appended before the comparison, and compared only once it has become an image. A file
        // that fails therefore doesn't suppress the bitmap, which may still be usable.
        images.append(*image);
        // The fingerprint must exist, since two empty optionals compare equal and a file without
        // one would then pass for the bitmap. After the first match no further file is decoded for
        // this.
        if (!sameAsBitmap && bitmapFingerprint)
            sameAsBitmap = pixelFingerprint(bytes) == bitmapFingerprint;
    } catch (...) {
        recordFailure(std::current_exception());
    }
}

// Sorts by what the bytes show, not by the name. Unrecognised bytes go on only if the name's
// extension stands for a known format. An empty result means "not an image" and is no failure,
// while an exception is recorded by the caller.
std::optional<CollectedImage> Collection::fromBytes(const QByteArray &bytes, const std::optional<QString> &name)
{
    const MediaImageFormat format = detectMediaImageFormat(bytes);
    if (format == MediaImageFormat::unknown && (!name || formatFromExtension(*name) == MediaImageFormat::unknown))
        return std::nullopt;
    if (format == MediaImageFormat::bmp)
        return fromBitmap(bytes, name);
    if (!isUploadedAsIs(format))
        return converted(bytes, name, format);
    const auto size = imageDimensions(bytes);
    if (!size)
        return std::nullopt;
    // Widened before multiplying, since the product of two large sides can overflow an int.
    if (qint64(size->width()) * size->height() > kClipboardPixelLimit)
        return downscaled(bytes, name);
    // The ending of the copy follows the bytes, while the shown name keeps whatever ending the
    // user's file had.
    const QString ending = fileEnding(format);
    return CollectedImage{displayName(name, ending), write(bytes, ending), size->width(), size->height()};
}

CollectedImage Collection::fromBitmap(const QByteArray &bytes, const std::optional<QString> &name)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw MediaFormatException(kUndecodableBitmap);
    const qint64 pixels = qint64(image.width()) * image.height();
    if (pixels > kClipboardPixelLimit) {
        const double scale = std::sqrt(double(kClipboardPixelLimit) / double(pixels));
        // Rounding down keeps the result within the limit. A picture of 10,000 by 8,000 has
        // 80,000,000 pixels, the scale is about 0.7071, and 7071 by 5656 gives 39,993,576. A very
        // thin picture could round down to 0, hence the floor of 1.
        const QSize reduced(std::max(1, int(std::floor(image.width() * scale))),
                            std::max(1, int(std::floor(image.height() * scale))));
        image = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image = opaqueIfNeeded(image);
    QByteArray encoded = encode(image, "png");
    QString ending = ".png";
    if (encoded.size() > kBitmapPngLimitBytes) {
        // JPEG has no alpha, so the picture is brought to plain RGB first.
        encoded = encode(image.convertToFormat(QImage::Format_RGB888), "jpeg", kJpegQuality);
        ending = ".jpg";
    }
    if (encoded.size() > kPastedFileLimitBytes)
        throw MediaFormatException(kBitmapTooLarge);
    return {displayName(name, ending), write(encoded, ending), image.width(), image.height()};
}

// The conversion works on files, so the bytes are written out first. The name's own ending is
// preferred, and the detected format supplies one only if the name has none.
CollectedImage Collection::converted(const QByteArray &bytes, const std::optional<QString> &name,
                                     MediaImageFormat format)
{
    const QString ownEnding = name ? extensionOf(*name) : QString();
    const QString copy = write(bytes, ownEnding.isEmpty() ? fileEnding(format) : ownEnding);
    try {
        const PreparedMediaUpload prepared = prepareImageForUploadNow(copy, m_folder);
        // The preparation may return the copy itself, which is then the result and must stay. Only
        // a separate output makes the copy superfluous.
        if (prepared.path() != copy)
            QFile::remove(copy);
        return {displayName(name, extensionOf(prepared.path())), prepared.path(), std::nullopt, std::nullopt};
    } catch (...) {
        // A conversion that fails writes nothing, so the copy is all there is to remove.
        QFile::remove(copy);
        throw;
    }
}

// The longest side is cut to 6324, so even a square picture has at most 39,992,976 pixels; 6325
// would exceed the limit. A picture of 12,648 by 6,324 becomes 6,324 by 3,162. The result is a PNG
// whatever the source was.
std::optional<CollectedImage> Collection::downscaled(const QByteArray &bytes, const std::optional<QString> &name)
{
    const auto decoded = decodeImage(bytes, kDownscaleMaxSide);
    if (!decoded)
        return std::nullopt;
    // This image only borrows the decoded buffer, so the buffer must live until the encoding is
    // done.
    const QImage pixels(reinterpret_cast<const uchar *>(decoded->rgba.constData()), decoded->width, decoded->height,
                        decoded->width * 4, QImage::Format_RGBA8888_Premultiplied);
    const QByteArray png = encode(pixels, "png");
    return CollectedImage{displayName(name, ".png"), write(png, ".png"), decoded->width, decoded->height};
}

QString Collection::write(const QByteArray &bytes, const QString &ending)
{
    makeFolder(m_folder);
    // A new id for each copy keeps pictures with equal names from overwriting each other.
    const QString path = m_folder + "/" + newUuid() + ending;
    writeFile(path, bytes);
    return path;
}

// The ending is used only for the made-up name. A given name "a:b.png" becomes "a_b.png" and keeps
// its ending, while one of blanks alone counts as no name.
QString Collection::displayName(const std::optional<QString> &name, const QString &ending) const
{
    if (name && !name->isEmpty()) {
        QString cleaned = *name;
        for (QChar &character : cleaned) {
            if (character.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(character))
                character = '_';
        }
        cleaned = cleaned.trimmed();
        if (!cleaned.isEmpty())
            return cleaned;
    }
    return "粘贴图片-" + m_pastedAt.toLocalTime().toString("yyyyMMdd-HHmmss") + ending;
}

void Collection::recordFailure(const std::exception_ptr &failure)
{
    // The first failure stays; later ones are dropped, since the result has room for one message.
    if (error)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const MediaFormatException &refusal) {
        // Only this exception carries text meant for the user. Others get the general message.
        error = refusal.message();
    } catch (...) {
        error = kGenericFailure;
    }
}

// An unset reader and one that throws both give an empty value, so a failing file list doesn't
// keep the picture from being read.
template <class Read>
auto readOrEmpty(const Read &read) -> decltype(read())
{
    try {
        return read ? read() : decltype(read()){};
    } catch (...) {
        return {};
    }
}

} // namespace

ClipboardImageCollector::ClipboardImageCollector(ImageReader imageReader, FilesReader filesReader,
                                                 QString temporaryFolder, QObject *parent)
    : QObject(parent)
    , m_imageReader(std::move(imageReader))
    , m_filesReader(std::move(filesReader))
    , m_temporaryFolder(std::move(temporaryFolder))
{
}

// Both readers share ownership of the clipboard, which therefore lives as long as the collector.
ClipboardImageCollector::ClipboardImageCollector(std::shared_ptr<Clipboard> clipboard, QString temporaryFolder,
                                                 QObject *parent)
    : ClipboardImageCollector([clipboard] { return clipboard->image(); }, [clipboard] { return clipboard->files(); },
                              std::move(temporaryFolder), parent)
{
}

QString ClipboardImageCollector::clipboardFolder() const
{
    return m_temporaryFolder + "/attachments/clipboard";
}

Task<ClipboardImageResult> ClipboardImageCollector::collect()
{
    // Both reads come before the background work starts, so the job sees only copies and never
    // touches the clipboard.
    const QStringList files = readOrEmpty(m_filesReader);
    const QByteArray bitmap = readOrEmpty(m_imageReader);
    // Shared with the background job, so the object stays alive until both sides are done with it.
    auto collection = std::make_shared<Collection>(clipboardFolder(), now());
    try {
        co_await runInBackground([collection, files, bitmap] { collection->collect(files, bitmap); });
    } catch (...) {
        // An error already recorded says more than the general one and is kept. Images finished
        // before the failure are still returned.
        collection->error = collection->error.value_or(kGenericFailure);
    }
    // Set only once control is back here. If this task goes away during the wait, the flag stays
    // false and the destructor removes the copies.
    collection->handedOver = true;
    ClipboardImageResult result{.images = {}, .error = collection->error};
    for (const CollectedImage &image : collection->images)
        result.images.append(std::make_shared<PendingImage>(image.name, image.path, image.width, image.height));
    co_return result;
}

} // namespace dravik
