/*
 * Decides by a file's first bytes and name whether it is uploaded unchanged, converted to a
 * temporary JPEG or refused with a message for the user. uploadImageWithLocalFallback() takes the
 * path to upload and, if the service can't decode that file, makes a fresh JPEG from the source
 * and sends it instead. The temporary flag travels with the path and tells dispose() whether to
 * delete the file, so whoever receives a prepared upload has to dispose of it after use.
 */
#include "core/media/prepared_media_upload.h"

#include "core/media/image_codec.h"
#include "core/media/media_format_exception.h"

#include "base/async.h"
#include "base/background.h"
#include "base/files.h"
#include "base/ids.h"

#include <QFile>
#include <QRegularExpression>

namespace dravik {
namespace {

// Must cover both the 12 bytes that format detection looks at and the 16 that messages show.
constexpr qint64 kPrefixBytes = 32;
const QString kInvalidMediaCode = "invalid_media";
constexpr int kUnsupportedMediaStatus = 415;

struct ImageFileStart {
    qint64 size = 0;
    QByteArray prefix;
};

// Refuses an empty or too large file before anything else is read.
ImageFileStart readStart(const QString &path, const QString &name)
{
    QFile file(path);
    openFile(file, QIODevice::ReadOnly);
    const qint64 size = file.size();
    if (size == 0)
        throw MediaFormatException(emptyImageMessage(name));
    if (size > kImageFileLimitBytes)
        throw MediaFormatException(kTooLargeImageMessage);
    const QByteArray prefix = file.read(kPrefixBytes);
    // A failed read gives an empty prefix too, and without this test it would pass for an unknown
    // format.
    if (prefix.isEmpty() && file.error() != QFileDevice::NoError)
        throw fileError(file);
    return {size, prefix};
}

// The whole picture as an upright JPEG of at most kUploadImageMaxSide, or nothing.
std::optional<QByteArray> convertToJpeg(const QString &path)
{
    // An Error while reading, decoding or encoding counts as "not convertible", and the caller
    // words the message.
    try {
        const auto decoded = decodeImage(readFile(path), kUploadImageMaxSide);
        if (!decoded)
            return std::nullopt;
        return encodeJpegFromRgba(decoded->width, decoded->height, decoded->rgba);
    } catch (const Error &) {
        return std::nullopt;
    }
}

PreparedMediaUpload writeTemporaryJpeg(const QByteArray &jpeg, const QString &name, const QString &directory)
{
    makeFolder(directory);
    // The new id keeps pictures of the same name apart: "IMG_1.HEIC" becomes "IMG_1-", the id and
    // ".jpg".
    const QString path = directory + "/" + safeBaseName(name) + "-" + newUuid() + ".jpg";
    writeFile(path, jpeg);
    return {path, true};
}

} // namespace

PreparedMediaUpload prepareImageForUploadNow(const QString &path, const QString &directory)
{
    const QString name = lastSegment(path);
    const ImageFileStart start = readStart(path, name);
    const MediaImageFormat format = detectMediaImageFormat(start.prefix);
    if (isUploadedAsIs(format))
        return {path, false};
    // Tested before the name is looked at, so a video called "a.jpg" is reported as a video and
    // not run through the decoder.
    if (looksLikeVideoContainer(start.prefix))
        throw MediaFormatException(videoChosenAsImageMessage(name));
    const QString hex = hexPrefix(start.prefix);
    // Unknown bytes get a try at decoding only under an image's name; "notes.txt" is refused here
    // without reading the rest of the file.
    if (format == MediaImageFormat::unknown && !looksLikeImageExtension(path))
        throw MediaFormatException(unsupportedImageMessage(false, format, hex, name));
    const auto jpeg = convertToJpeg(path);
    if (!jpeg)
        throw MediaFormatException(unsupportedImageMessage(true, format, hex, name));
    return writeTemporaryJpeg(*jpeg, name, directory);
}

namespace {

PreparedMediaUpload fallbackBlocking(const QString &sourcePath, const QString &directory)
{
    const QString name = lastSegment(sourcePath);
    // Called for its refusals alone. The format isn't looked at, since this path also re-encodes
    // files that normally go as they are.
    readStart(sourcePath, name);
    const auto jpeg = convertToJpeg(sourcePath);
    if (!jpeg)
        throw MediaFormatException(reencodeImageFailedMessage(name));
    return writeTemporaryJpeg(*jpeg, name, directory);
}

bool isInvalidMedia(const std::exception_ptr &error)
{
    // The type behind an exception_ptr shows only when it is thrown again. The pointer must not be
    // null.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &refusal) {
        return refusal.status() == kUnsupportedMediaStatus && refusal.code() == kInvalidMediaCode;
    } catch (...) {
        return false;
    }
}

QString serviceMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Error &failure) {
        return failure.message();
    } catch (...) {
        return {};
    }
}

} // namespace

Task<> PreparedMediaUpload::dispose()
{
    if (m_disposed)
        return ready();
    m_disposed = true;
    if (m_temporary)
        QFile::remove(m_path);
    return ready();
}

Task<PreparedMediaUpload> prepareImageForUpload(QString path, QString temporaryDirectory)
{
    // The paths are captured by value, so the work doesn't depend on this function's parameters,
    // which end with the call.
    return runInBackground([path, temporaryDirectory] { return prepareImageForUploadNow(path, temporaryDirectory); });
}

Task<PreparedMediaUpload> prepareImageFallback(QString sourcePath, QString temporaryDirectory)
{
    return runInBackground(
        [sourcePath, temporaryDirectory] { return fallbackBlocking(sourcePath, temporaryDirectory); });
}

bool allowsLocalImageReencode(const QString &kind, const PreparedMediaUpload *prepared)
{
    // A null pointer means that nothing was prepared, so the source may still be converted.
    return kind == "image" && (!prepared || !prepared->temporary());
}

Task<QJsonObject> uploadImageWithLocalFallback(QString sourcePath, ImageUpload upload, QString uploadPath,
                                               QString temporaryDirectory, bool allowReencode)
{
    const QString name = lastSegment(sourcePath);
    std::exception_ptr refused;
    try {
        co_return co_await upload(uploadPath);
    } catch (...) {
        // co_await isn't allowed inside a catch block, so the error is kept and dealt with after
        // it.
        refused = std::current_exception();
    }
    if (!allowReencode || !isInvalidMedia(refused))
        std::rethrow_exception(refused);

    std::optional<PreparedMediaUpload> fallback;
    try {
        // Only a MediaFormatException is joined with the service's answer; other exceptions pass
        // unchanged.
        fallback = co_await prepareImageFallback(sourcePath, temporaryDirectory);
    } catch (const MediaFormatException &failure) {
        throw MediaFormatException("“" + name + "”服务端无法解码（" + serviceMessage(refused) + "），" +
                                   failure.message());
    }
    std::exception_ptr second;
    try {
        QJsonObject reply = co_await upload(fallback->path());
        // The reply is held while the JPEG is deleted. After a failed upload the same happens
        // below, outside the catch block.
        co_await fallback->dispose();
        co_return reply;
    } catch (...) {
        second = std::current_exception();
    }
    co_await fallback->dispose();
    // Another kind of failure, such as a lost connection, says nothing about the picture and
    // passes as it is. A second refusal ends here, with no third upload.
    if (!isInvalidMedia(second))
        std::rethrow_exception(second);
    throw MediaFormatException("“" + name +
                               "”已在本机重新压缩为 JPEG，服务端仍无法解码。请先在相册里把这张照片另存或裁剪后重试；"
                               "如果照片能正常打开，请把它作为文件发送，便于排查。（服务端：" +
                               serviceMessage(second) + "）");
}

QString safeBaseName(const QString &name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.\\-\\x{4E00}-\\x{9FFF}]+"));
    static const QRegularExpression leading(QStringLiteral("\\A[._]+"));
    QString stem = name;
    const qsizetype dot = stem.lastIndexOf('.');
    // A dot at 0 starts no extension: ".hidden" is kept here and ends up as "hidden".
    if (dot > 0)
        stem.truncate(dot);
    // A whole run of other characters gives one "_", so "my photo (1)" becomes "my_photo_1_".
    stem.replace(unsafe, "_");
    // Comes after the replacement, which can itself put a "_" in front: "(1)" turns into "_1_" and
    // then "1_".
    stem.remove(leading);
    return stem.isEmpty() ? QString("image") : stem;
}

} // namespace dravik
