// The pending images of one composer, in order. sendAll() uploads every image first and only then sends them one
// message each, so a failed upload sends nothing and an image uploaded once is never uploaded again.
#pragma once

#include "core/media/pending_image.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>

namespace dravik {

class PendingImageBatch : public QObject {
public:
    // Uploads the image's file and gives the service's file record: "id", "version" and "media" with its size.
    using Upload = std::function<Task<QJsonObject>(PendingImagePtr image)>;
    // Sends one image message of the uploaded file: {"id", "version", "width", "height"}.
    using Send = std::function<Task<>(PendingImagePtr image, QJsonObject uploaded)>;

    using QObject::QObject;

    const QList<PendingImagePtr> &images() const { return m_images; }
    bool sending() const { return m_sending; }

    void add(PendingImagePtr image) { m_images.append(std::move(image)); }
    // Takes the image out and deletes its file.
    Task<> remove(PendingImagePtr image);
    Task<> removeAt(qsizetype index);
    Task<> clear();

    // The number of images sent. Works on the images there when it began: one added meanwhile waits for the next
    // call, and one removed meanwhile is left out. A failure leaves the unsent images, which keep their uploads.
    Task<int> sendAll(Send send, Upload upload);

private:
    Task<> uploadAll(QList<PendingImagePtr> images, Upload upload);
    Task<int> sendEach(QList<PendingImagePtr> images, Send send);

    QList<PendingImagePtr> m_images;
    bool m_sending = false;
};

} // namespace dravik
