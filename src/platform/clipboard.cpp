/*
 * Reads and writes the desktop clipboard through Qt, asking for its contents anew on each call and
 * keeping no state. Text passes straight through, copied files become local paths, and a picture
 * is handed over in an encoded form already on offer or, failing that, encoded here as PNG.
 */
#include "platform/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace dravik {
namespace {

// Encoded forms, in the order preferred: those the image pipeline takes as they are come first.
const char *const kImageTypes[] = {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/tiff"};

class SystemClipboard : public Clipboard {
public:
    QString text() const override { return QGuiApplication::clipboard()->text(); }

    void setText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }

    QStringList files() const override
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QStringList paths;
        if (!data)
            return paths;
        // With a copied file /home/a/b.png and a web address, only "/home/a/b.png" is returned.
        for (const QUrl &url : data->urls()) {
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        }
        return paths;
    }

    QByteArray image() const override
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        if (!data)
            return {};
        const QStringList offered = data->formats();
        for (const char *type : kImageTypes) {
            if (offered.contains(QLatin1String(type))) {
                // A type can be listed and still yield no bytes, so the search goes on to the next
                // type instead of returning an empty picture.
                QByteArray bytes = data->data(type);
                if (!bytes.isEmpty())
                    return bytes;
            }
        }
        // A picture that only this process put there has no encoded form yet.
        if (!data->hasImage())
            return {};
        // The buffer writes into png, so png holds the whole file once save succeeds. A null
        // picture or a failed save gives the same empty result as a clipboard without a picture.
        const QImage picture = qvariant_cast<QImage>(data->imageData());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (picture.isNull() || !picture.save(&buffer, "png"))
            return {};
        return png;
    }
};

} // namespace

std::shared_ptr<Clipboard> systemClipboard()
{
    return std::make_shared<SystemClipboard>();
}

} // namespace dravik
