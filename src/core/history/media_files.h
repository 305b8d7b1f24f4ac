// The files that a message's body names, as the media archive and device history look for them: the message's own
// attachment, or the images of a merged forward.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace dravik {

struct MediaFile {
    // The kind of the body that names the file: "image", "video", "file" or "voice".
    QString kind;
    QString fileId;
    qint64 version = 0;

    // Distinguishes the files of one message or page.
    QString identity() const { return fileId + ":" + QString::number(version); }
};

// Each distinct file and version once, in the order named. `kinds` are the kinds of a message's own body that count;
// a merged forward's images always do. Bodies without a file id or with a version below 1 name nothing.
QList<MediaFile> mediaFiles(const QJsonObject &message, const QStringList &kinds);

} // namespace dravik
