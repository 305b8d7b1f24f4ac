/*
 * Runs the images through two passes, upload and then send, over a snapshot, because the live list
 * may change during each wait. Each pass skips an image that the live list no longer holds.
 * Progress is kept outside the call: an uploaded image carries its file id and version, and a sent
 * one has left the list, so a later call picks up where a failed one stopped.
 */
#include "core/media/pending_image_batch.h"

#include "base/async.h"
#include "base/errors.h"

namespace dravik {
namespace {

const QString kInvalidUploadMessage = "服务端未返回有效的图片信息";

void recordUpload(PendingImage &image, const QJsonObject &reply)
{
    const QJsonValue id = reply["id"];
    const QJsonValue version = reply["version"];
    const QJsonObject media = reply["media"].toObject();
    const QJsonValue width = media["width"];
    const QJsonValue height = media["height"];
    // Checked before anything is stored, so a bad reply leaves the image as it was. A missing
    // "media" reads as an empty object and fails here too.
    if (!id.isString() || !version.isDouble() || !width.isDouble() || !height.isDouble())
        throw FormatError(kInvalidUploadMessage);
    // Truncated, as the service may send sizes with a fraction.
    image.setUploaded(id.toString(), qint64(version.toDouble()), int(width.toDouble()), int(height.toDouble()));
}

} // namespace

Task<> PendingImageBatch::remove(PendingImagePtr image)
{
    // An image that is no longer in the list still has its file deleted below.
    const qsizetype index = m_images.indexOf(image);
    if (index >= 0)
        m_images.removeAt(index);
    co_await image->dispose();
}

Task<> PendingImageBatch::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_images.size())
        return ready();
    return remove(m_images[index]);
}

Task<> PendingImageBatch::clear()
{
    // Emptied before the first wait, so images added during the deletions stay in the list.
    const QList<PendingImagePtr> images = std::exchange(m_images, {});
    for (const PendingImagePtr &image : images)
        co_await image->dispose();
}

Task<int> PendingImageBatch::sendAll(Send send, Upload upload)
{
    if (m_sending)
        throw StateError("图片正在发送");
    m_sending = true;
    const QList<PendingImagePtr> images = m_images;
    std::exception_ptr failed;
    int count = 0;
    try {
        co_await uploadAll(images, std::move(upload));
        count = co_await sendEach(images, std::move(send));
    } catch (...) {
        // Kept and rethrown below, so that m_sending is reset after a failure too; otherwise every
        // later call would be refused.
        failed = std::current_exception();
    }
    m_sending = false;
    if (failed)
        std::rethrow_exception(failed);
    co_return count;
}

Task<> PendingImageBatch::uploadAll(QList<PendingImagePtr> images, Upload upload)
{
    for (const PendingImagePtr &image : images) {
        if (image->uploaded() || !m_images.contains(image))
            continue;
        const QJsonObject reply = co_await upload(image);
        recordUpload(*image, reply);
    }
}

Task<int> PendingImageBatch::sendEach(QList<PendingImagePtr> images, Send send)
{
    int count = 0;
    for (const PendingImagePtr &image : images) {
        if (!m_images.contains(image))
            continue;
        // Reading these optionals needs a recorded upload, which is why uploadAll() has to finish
        // first.
        const QJsonObject uploaded{{"id", *image->fileId()},
                                   {"version", *image->fileVersion()},
                                   {"width", *image->width()},
                                   {"height", *image->height()}};
        co_await send(image, uploaded);
        // Removed only once sent: with A, B and C and a failure at B, A is gone while B and C wait
        // for the next call.
        co_await remove(image);
        ++count;
    }
    co_return count;
}

} // namespace dravik
