// Turns a photo that the user picked for their own avatar into the small PNG that the service accepts. The photo
// itself is never changed; the image work runs off the UI thread.
#pragma once

#include "base/task.h"
#include "base/units.h"

#include <QByteArray>
#include <QString>

namespace dravik {

constexpr qint64 kMaxAvatarPhotoBytes = 20_MiB;
constexpr qint64 kMaxAvatarPngBytes = 2_MiB;
constexpr int kAvatarSidePixels = 512;

// PNG bytes of at most kAvatarSidePixels on the longer side, upright as the photo's EXIF orientation says.
// Fails with a FormatError whose text the avatar editor shows as it is.
Task<QByteArray> normalizeAvatar(QByteArray photo);

// Normalises the photo at `path` into a new "avatar-upload-….png" in `temporaryFolder` and gives that file's path.
// The caller deletes it once the upload is over.
Task<QString> prepareAvatarFile(QString path, QString temporaryFolder);

} // namespace dravik
