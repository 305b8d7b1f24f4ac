// Turning a picked image into a file that the service accepts. JPEG, PNG, GIF and WebP go as they are; every other
// decodable picture becomes a temporary upright JPEG that the preparation owns until it is disposed. When the
// service refuses an image as undecodable, the upload is tried once more with a local JPEG.
#pragma once

#include "base/task.h"

#include <QJsonObject>

#include <functional>

namespace dravik {

inline constexpr qint64 kImageFileLimitBytes = 104'857'600;
inline constexpr int kUploadImageMaxSide = 2560;

class PreparedMediaUpload {
public:
    PreparedMediaUpload(QString path, bool temporary)
        : m_path(std::move(path))
        , m_temporary(temporary)
    {
    }

    const QString &path() const { return m_path; }
    // The file is a JPEG made here, which dispose() deletes.
    bool temporary() const { return m_temporary; }
    bool disposed() const { return m_disposed; }
    // Only the first call acts; it never fails and never touches the user's own file.
    Task<> dispose();

private:
    QString m_path;
    bool m_temporary;
    bool m_disposed = false;
};

// The temporary JPEG goes into `temporaryDirectory`, which is made when missing. Throws MediaFormatException for
// what the user can act on; errors of the file system pass unchanged. Runs in the background.
Task<PreparedMediaUpload> prepareImageForUpload(QString path, QString temporaryDirectory);
// The same, blocking, for work that is in the background already.
PreparedMediaUpload prepareImageForUploadNow(const QString &path, const QString &temporaryDirectory);
// Re-encodes whatever the format, for the retry after the service could not decode an image.
Task<PreparedMediaUpload> prepareImageFallback(QString sourcePath, QString temporaryDirectory);
// A file that already is a local JPEG copy is not converted a second time.
bool allowsLocalImageReencode(const QString &kind, const PreparedMediaUpload *prepared);

// Uploads one file and gives the service's reply.
using ImageUpload = std::function<Task<QJsonObject>(QString path)>;
// Uploads uploadPath; on the service's 415 "invalid_media", converts sourcePath locally and uploads once more.
Task<QJsonObject> uploadImageWithLocalFallback(QString sourcePath, ImageUpload upload, QString uploadPath,
                                               QString temporaryDirectory, bool allowReencode = true);

// The stem of a temporary file's name: at most letters, digits, "_", ".", "-" and common CJK characters.
QString safeBaseName(const QString &name);

} // namespace dravik
