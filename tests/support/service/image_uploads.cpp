#include "support/service/image_uploads.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>

namespace dravik::standin {
namespace {

constexpr int kLargestMergedForward = 50;

struct UploadForm {
    std::optional<FormPart> file;
    QHash<QString, QString> fields;
};

UploadForm readForm(const DomainCall &call)
{
    UploadForm form;
    for (const auto &part : call.request.formParts()) {
        if (part.name == "file")
            form.file = part;
        else
            form.fields.insert(part.name, QString::fromUtf8(part.body));
    }
    if (!form.file)
        throw DomainRefusal::badRequest("请上传文件");
    return form;
}

QJsonObject imageMedia(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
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
    routes.add("POST", "/files", [this](const DomainCall &call) { return upload(call); });

    routes.add("GET", "/upload-receipts/{request}", [this](const DomainCall &call) {
        const auto fileId = m_receipts.value(call.param("request"));
        if (fileId.isEmpty())
            return QJsonObject{{"status", "missing"}};
        return QJsonObject{{"status", "committed"}, {"file", m_files[fileId]}};
    });

    routes.add("POST", "/conversations/{conversation}/forward-merged",
               [this](const DomainCall &call) { return forwardMerged(call); });
}

QJsonObject ImageUploads::upload(const DomainCall &call)
{
    const UploadForm form = readForm(call);
    const QString requestId = form.fields.value("upload_request_id");
    if (!requestId.isEmpty() && m_receipts.contains(requestId))
        return m_files[m_receipts[requestId]];
    const QString conversationId = form.fields.value("conversation_id");
    if (!conversationId.isEmpty())
        m_conversations.requireMember(conversationId, call.callerId);
    QJsonObject file{{"id", QString("file-%1").arg(m_files.size() + 1)},
                     {"version", 1},
                     {"name", form.file->fileName.value_or("file")},
                     {"size", form.file->body.size()}};
    if (form.fields.value("media_kind") == "image")
        file.insert("media", imageMedia(form.file->body));
    else if (form.fields.value("media_kind") == "video")
        file.insert("media", videoMedia());
    if (!conversationId.isEmpty())
        file.insert("conversation_id", conversationId);
    const QString fileId = file["id"].toString();
    m_files.insert(fileId, file);
    m_contents.insert(fileId, form.file->body);
    if (!requestId.isEmpty())
        m_receipts.insert(requestId, fileId);
    return file;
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
        QJsonObject body = sourceBodies.value(messageId).toObject();
        if (copies.contains(messageId)) {
            body.insert("file_id", copies.value(messageId));
            body.insert("file_version", 1);
        }
        entries.append(QJsonObject{{"message_id", messageId}, {"body", body}});
    }
    const QJsonObject card{{"merged_forward", QJsonObject{{"version", 1}, {"entries", entries}}}};
    return m_conversations.post(targetId, call.callerId, "card", card, call.text("client_message_id"));
}

} // namespace dravik::standin
