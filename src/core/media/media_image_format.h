// The image formats that the image pipeline tells apart, recognised from a file's first bytes rather than its name,
// and the few tests on names and bytes that decide what happens to a picked file.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace dravik {

enum class MediaImageFormat { jpeg, png, gif, webp, heif, avif, bmp, tiff, unknown };

QString label(MediaImageFormat format);
// With its dot, as in ".jpg".
QString fileEnding(MediaImageFormat format);
// JPEG, PNG, GIF and WebP go to the service as they are; every other image is converted first.
bool isUploadedAsIs(MediaImageFormat format);

// Looks at the first 12 bytes at most.
MediaImageFormat detectMediaImageFormat(QByteArrayView bytes);
// The ending of the last segment, split at "/" and "\", lower-cased with its dot; empty without a dot.
QString extensionOf(const QString &path);
// The last segment, split at "/" and "\".
QString lastSegment(const QString &path);
MediaImageFormat formatFromExtension(const QString &path);
bool looksLikeImageExtension(const QString &path);
// An MP4, QuickTime or similar container, which a user sometimes picks as a photo.
bool looksLikeVideoContainer(QByteArrayView bytes);
// "empty", or the first 16 bytes as lower-case hex.
QString hexPrefix(QByteArrayView bytes);

} // namespace dravik
