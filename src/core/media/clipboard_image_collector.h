// Turns what a paste brings (copied files and a picture) into pending images. It keeps what is an image, takes a
// file and the picture that the copying program put beside it as one, converts what the service can't take, and
// gives each image a private copy in the clipboard folder under the temporary folder. The work on the bytes runs
// in the background.
#pragma once

#include "core/media/pending_image.h"

#include <QList>
#include <QObject>

#include <functional>

namespace dravik {

class Clipboard;

struct ClipboardImageResult {
    QList<PendingImagePtr> images;
    // The first failure met; the images collected around it are kept.
    std::optional<QString> error;
};

class ClipboardImageCollector : public QObject {
public:
    using ImageReader = std::function<QByteArray()>;
    using FilesReader = std::function<QStringList()>;

    ClipboardImageCollector(ImageReader imageReader, FilesReader filesReader, QString temporaryFolder,
                            QObject *parent = nullptr);
    // Reads the system's clipboard.
    ClipboardImageCollector(std::shared_ptr<Clipboard> clipboard, QString temporaryFolder, QObject *parent = nullptr);

    // Never fails: an unreadable clipboard counts as empty, and failures end up in `error`.
    Task<ClipboardImageResult> collect();

    // Where the copies go: "attachments/clipboard" in the temporary folder.
    QString clipboardFolder() const;

private:
    ImageReader m_imageReader;
    FilesReader m_filesReader;
    QString m_temporaryFolder;
};

inline constexpr qint64 kClipboardPixelLimit = 40'000'000;

} // namespace dravik
