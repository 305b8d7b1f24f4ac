/*
 * Makes the records of uploaded files, remembers answers by request id, and posts merged forwards.
 * For an upload, answered() comes first, describe() only when that gives nothing, and keep() last
 * with the finished answer; the receipt route reads the same m_receipts. The bytes are measured
 * here but not stored.
 */
#include "support/service/image_uploads.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>

namespace dravik::standin {
namespace {

// The refusal text in forwardMerged() names this number too, so the two change together.
constexpr int kLargestMergedForward = 50;

QJsonObject imageMedia(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The size comes without decoding the pixels, and is invalid for bytes that no image plugin
    // recognizes.
    const QSize size = QImageReader(&buffer).size();
    if (!size.isValid())
        throw DomainRefusal(415, "invalid_media", "图片无法解码");
    return {{"kind", "image"}, {"width", size.width()}, {"height", size.height()}};
}

// The stand-in reads no video: every one it takes is a 1280 by 720 clip of one second.
QJsonObject videoMedia()
{
    return {{"kind", "video"}, {"width", 1280}, {"height", 720}, {"duration_ms", 1000}};
}

} // namespace

void ImageUploads::addRoutes(DomainRoutes &routes)
{
    // The handlers hold this, so the object must outlive the routes and stay in place.
    routes.add("GET", "/upload-receipts/{request}", [this](const DomainCall &call) {
        const auto answer = m_receipts.constFind(call.param("request"));
        if (answer == m_receipts.cend())
            return QJsonObject{{"status", "missing"}};
        return QJsonObject{{"status", "committed"}, {"file", *answer}};
    });

    routes.add("POST", "/conversations/{conversation}/forward-merged",
               [this](const DomainCall &call) { return forwardMerged(call); });
}

std::optional<QJsonObject> ImageUploads::answered(const UploadForm &form) const
{
    const auto requestId = form.field("upload_request_id");
    if (!requestId || !m_receipts.contains(*requestId))
        return std::nullopt;
    return m_receipts.value(*requestId);
}

QJsonObject ImageUploads::describe(const UploadForm &form, const DomainCall &call)
{
    const auto conversationId = form.field("conversation_id");
    if (conversationId)
        m_conversations.requireMember(*conversationId, call.callerId);
    QJsonObject file{{"id", QString("file-%1").arg(m_uploadCount + 1)},
                     {"version", 1},
                     {"name", form.fileName()},
                     {"size", form.file.body.size()}};
    const auto mediaKind = form.field("media_kind");
    if (mediaKind == "image")
        file.insert("media", imageMedia(form.file.body));
    else if (mediaKind == "video")
        file.insert("media", videoMedia());
    if (conversationId)
        file.insert("conversation_id", *conversationId);
    // Counted last, so a refused upload takes no id. After 2 uploads the next record is "file-3",
    // and the count becomes 3 only here.
    ++m_uploadCount;
    return file;
}

void ImageUploads::keep(const UploadForm &form, const QJsonObject &answer)
{
    // insert() replaces an earlier receipt of the same id, so ask answered() first.
    if (const auto requestId = form.field("upload_request_id"))
        m_receipts.insert(*requestId, answer);
}

QJsonObject ImageUploads::forwardMerged(const DomainCall &call)
{
    const QString targetId = call.param("conversation");
    const QStringList messageIds = call.texts("message_ids");
    if (messageIds.isEmpty() || messageIds.size() > kLargestMergedForward)
        throw DomainRefusal::badRequest("请选择 1 至 50 条消息");
    const auto sourceBodies = call.optionalObject("source_bodies").value_or(QJsonObject());
    const auto copies = call.optionalObject("attachment_copies").value_or(QJsonObject());
    QJsonArray entries;
    for (const QString &messageId : messageIds) {
        // A message missing from source_bodies still gives an entry, with an empty body.
        QJsonObject body = sourceBodies.value(messageId).toObject();
        // The copy's file takes the place of the original's, with version 1, as describe() gives a
        // new file.
        if (copies.contains(messageId)) {
            body.insert("file_id", copies.value(messageId));
            body.insert("file_version", 1);
        }
        entries.append(QJsonObject{{"message_id", messageId}, {"body", body}});
    }
    const QJsonObject card{{"merged_forward", QJsonObject{{"version", 1}, {"entries", entries}}}};
    // Nothing here remembers forwards: a repeat can be recognized only by the client message id
    // passed to post().
    return m_conversations.post(targetId, call.callerId, "card", card, call.text("client_message_id"));
}

} // namespace dravik::standin
