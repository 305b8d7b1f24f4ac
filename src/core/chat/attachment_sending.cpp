/*
 * Carries files, pasted images and voice clips through checks and upload to a message in the
 * outbox. Dropped paths are first sorted by checkDroppedPaths(); the accepted ones go through
 * sendDroppedFiles(), which calls sendAttachment() for each in turn. Pending images come in
 * through two callbacks, one to upload and one to queue. These paths share upload(), which refuses
 * an outdated snapshot, while sendVoice() asks the app state instead. A snapshot is tested again
 * after waits because the conversation may have changed meanwhile.
 */
#include "core/chat/attachment_sending.h"

#include "base/background.h"
#include "core/api/api.h"
#include "core/chat/media_reference.h"
#include "core/media/media_format_exception.h"
#include "core/media/prepared_media_upload.h"
#include "core/state/app_state.h"
#include "core/state/outbox.h"

#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>

namespace dravik {
namespace {

const QString kUnreadablePhotoMessage = "无法读取所选照片，请重新选择。";
const QString kPhotoFailedMessage = "照片处理失败，请重试或先转换为 JPEG 再上传。";
const QString kInvalidMediaMessage = "服务端未返回有效的媒体信息";
const QString kInvalidFileMessage = "服务端未返回有效的文件信息";
const QString kFolderRefusal = "请先将文件夹压缩再发送";
const QString kUnreadableRefusal = "无法读取此文件";
const QString kTooLargeRefusal = "超过 100 MiB";
constexpr qint64 kMebibyte = 1'048'576;
constexpr qint64 kKibibyte = 1024;

enum class EntryType { file, folder, other };

// The defaults describe a path that cannot be sent, which is what inspect() returns for links and
// missing paths.
struct PathFacts {
    EntryType type = EntryType::other;
    qint64 size = 0;
};

// A link is not followed: what it points at is not what was dropped.
PathFacts inspect(const QString &path)
{
    const QFileInfo info(path);
    // This test has to come first: for a symbolic link, isDir() and isFile() answer for its
    // target.
    if (info.isSymbolicLink() || info.isShortcut() || info.isJunction())
        return {};
    if (info.isDir())
        return {EntryType::folder};
    if (info.isFile())
        return {EntryType::file, info.size()};
    return {};
}

Task<qint64> fileLength(QString path)
{
    // The disk is asked on a background thread, so the path is captured by value. Folders and
    // missing files fail; a symbolic link to a file counts as that file, unlike in inspect().
    return runInBackground([path] {
        const QFileInfo info(path);
        if (!info.isFile())
            throw FileError("无法读取“" + lastSegment(path) + "”");
        return info.size();
    });
}

// What the user can act on keeps its words; a failure to read and any other failure get one sentence each.
Task<PreparedMediaUpload> prepareImage(QString path, QString folder)
{
    // The order of the handlers matters: the broad one stands last, or it would replace the more
    // exact messages.
    try {
        co_return co_await prepareImageForUpload(path, folder);
    } catch (const MediaFormatException &) {
        throw;
    } catch (const FileError &) {
        throw MediaFormatException(kUnreadablePhotoMessage);
    } catch (const std::exception &) {
        throw MediaFormatException(kPhotoFailedMessage);
    }
}

void checkMedia(const QJsonObject &reply, const QString &kind)
{
    // A reply without a media object, or with another kind than was sent, fails here: "video" in
    // answer to an "image", for instance.
    const QJsonValue media = reply.value("media");
    if (!media.isObject() || media.toObject().value("kind") != kind)
        throw FormatError(kInvalidMediaMessage);
}

// A message that names no file could never be opened.
void checkFile(const QJsonObject &reply)
{
    if (!json::text(reply.value("id")) || !json::truncated(reply.value("version")))
        throw FormatError(kInvalidFileMessage);
}

} // namespace

AttachmentSending::AttachmentSending(AppState &state, QString conversationId, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
{
}

bool AttachmentSending::current(const MediaAccess &access) const
{
    // A snapshot that is still valid but belongs to another conversation is refused too.
    return access.conversationId() == m_conversationId && access.current();
}

QString AttachmentSending::temporaryFolder() const
{
    // Under the attachments folder, which signing out clears.
    return m_state.platform().folders.temporary + "/attachments/uploads";
}

Task<bool> AttachmentSending::sendAttachment(QString path, MediaAccess access, std::optional<QString> mediaKind,
                                             CaptionPrompt prompt)
{
    // An explicit kind wins over the path's ending. When neither gives one, the file goes out as a
    // plain "file", without media checks or a caption.
    const std::optional<QString> kind = mediaKind ? mediaKind : mediaKindForPath(path);
    // Declared before the guard below, which refers to it, so that it is destroyed after the guard
    // has run.
    std::optional<PreparedMediaUpload> prepared;
    // On every way out, also when the screen went away during a wait, a temporary copy made here is deleted.
    const auto disposeCopy = qScopeGuard([&prepared] {
        if (prepared)
            prepared->dispose();
    });

    const qint64 length = co_await fileLength(path);
    if (!current(access))
        co_return false;
    // Tested before an image is prepared, so no work is spent on an oversized source. 104,857,600
    // bytes pass; one byte more is refused.
    if (length > kSentFileLimitBytes)
        throw MediaFormatException(kFileTooLargeMessage);
    QString uploadPath = path;
    if (kind == media_kind::kImage) {
        prepared = co_await prepareImage(path, temporaryFolder());
        uploadPath = prepared->path();
        if (!current(access))
            co_return false;
    }
    // Preparing an image may have put another file in place of the picked one, so the size is
    // taken again from what will really be uploaded.
    const qint64 uploadLength = co_await fileLength(uploadPath);
    if (!current(access))
        co_return false;
    if (uploadLength > kSentFileLimitBytes)
        throw MediaFormatException(kFileTooLargeMessage);

    QString caption;
    // Asked before the upload, so a cancelled caption leaves nothing on the service. An empty
    // answer is not a cancel: the message is sent without a caption.
    if (kind && prompt) {
        const std::optional<QString> answer = co_await prompt(*kind);
        if (!answer || !current(access))
            co_return false;
        caption = *answer;
    }
    const bool reencode = allowsLocalImageReencode(kind.value_or(QString()), prepared ? &*prepared : nullptr);
    // The callback may run after this object is gone, so it holds a QPointer and its own copy of
    // the snapshot. It uploads whichever file it is handed, not always `uploadPath`.
    const ImageUpload send = [self = QPointer(this), access, kind](QString file) -> Task<QJsonObject> {
        if (!self)
            throw Abandoned();
        return self->upload(file, access, kind);
    };
    const QJsonObject reply =
        co_await uploadImageWithLocalFallback(path, send, uploadPath, temporaryFolder(), reencode);
    if (!current(access))
        co_return false;
    // Both checks stand before the outbox, so a reply that lacks its id or version never becomes a
    // message.
    checkFile(reply);
    if (kind)
        checkMedia(reply, *kind);
    co_await m_state.outbox().sendWithClientId(m_conversationId, kind.value_or("file"),
                                               attachmentBody(kind.value_or("file"), reply, caption));
    // False here means the snapshot ran out during the last wait, although the message was already
    // queued.
    co_return current(access);
}

Task<QJsonObject> AttachmentSending::upload(QString path, MediaAccess access, std::optional<QString> kind)
{
    // Throws where sendAttachment() returns false, because a caller waiting for a reply has no
    // empty result to take.
    if (!current(access))
        throw MediaFormatException(kUploadStoppedMessage);
    // The local pointer keeps the Api alive until the upload has finished.
    const std::shared_ptr<Api> api = access.api();
    co_return co_await api->upload(path, m_conversationId, UploadFields{.mediaKind = kind});
}

Task<std::optional<DropCheck>> AttachmentSending::checkDroppedPaths(QStringList paths, MediaAccess access)
{
    DropCheck check;
    QSet<QString> seen;
    for (const QString &path : paths) {
        if (!current(access))
            co_return std::nullopt;
        // The same file dropped twice, also in another letter case, is listed once.
        if (path.isEmpty() || seen.contains(path.toLower()))
            continue;
        // The lowered path serves only as the key; the entry keeps the spelling that came first.
        seen.insert(path.toLower());
        const QString name = lastSegment(path);
        const PathFacts facts = co_await runInBackground([path] { return inspect(path); });
        if (!current(access))
            co_return std::nullopt;
        switch (facts.type) {
        case EntryType::file:
            if (facts.size > kSentFileLimitBytes)
                check.rejected.append(name + "：" + kTooLargeRefusal);
            else
                check.accepted.append({.path = path, .name = name, .size = facts.size});
            break;
        case EntryType::folder:
            check.rejected.append(name + "：" + kFolderRefusal);
            break;
        case EntryType::other:
            // Links, missing paths and anything that is neither a file nor a folder end up here.
            check.rejected.append(name + "：" + kUnreadableRefusal);
            break;
        }
    }
    co_return check;
}

Task<DropOutcome> AttachmentSending::sendDroppedFiles(QList<DroppedChatFile> files, MediaAccess access,
                                                      DropProgress progress)
{
    // Files sent and failures need not add up to the number given: a file that stopped silently
    // counts as neither, and the loop ends once the snapshot is out of date.
    DropOutcome outcome;
    const int count = int(files.size());
    for (int index = 0; index < count; ++index) {
        if (!current(access))
            break;
        const DroppedChatFile &file = files[index];
        if (progress)
            progress(index + 1, count, file.name);
        try {
            // With no kind given the path's ending decides, and the empty prompt means no caption
            // is asked.
            if (co_await sendAttachment(file.path, access, std::nullopt, {}))
                ++outcome.sent;
        } catch (const std::exception &error) {
            outcome.failures.append(file.name + "：" + errorText(error));
        }
    }
    co_return outcome;
}

PendingImageBatch::Upload AttachmentSending::pendingImageUpload(MediaAccess access)
{
    // Whether this object still exists is tested when the batch calls, not when the callback is
    // made.
    return [self = QPointer(this), access](PendingImagePtr image) -> Task<QJsonObject> {
        if (!self)
            throw Abandoned();
        return self->uploadPendingImage(std::move(image), access);
    };
}

PendingImageBatch::Send AttachmentSending::pendingImageSend(MediaAccess access)
{
    return [self = QPointer(this), access](PendingImagePtr image, QJsonObject uploaded) -> Task<> {
        if (!self)
            throw Abandoned();
        return self->queuePendingImage(std::move(image), std::move(uploaded), access);
    };
}

Task<QJsonObject> AttachmentSending::uploadPendingImage(PendingImagePtr image, MediaAccess access)
{
    const ImageUpload send = [self = QPointer(this), access](QString file) -> Task<QJsonObject> {
        if (!self)
            throw Abandoned();
        return self->upload(file, access, QString(media_kind::kImage));
    };
    // The image's own path is both source and upload file, so no copy is prepared here first.
    co_return co_await uploadImageWithLocalFallback(image->path(), send, image->path(), temporaryFolder());
}

Task<> AttachmentSending::queuePendingImage(PendingImagePtr image, QJsonObject uploaded, MediaAccess access)
{
    // Fails instead of stopping silently, so that the caller does not take the image for sent.
    if (!current(access))
        throw MediaFormatException(kSendStoppedMessage);
    // The size comes from the upload's reply, but the name is the image's own. The message goes
    // out under the client id the image already carries.
    const OrderedJson body{
        {"file_id", uploaded.value("id")},
        {"file_version", uploaded.value("version")},
        {"width", uploaded.value("width")},
        {"height", uploaded.value("height")},
        {"name", image->name()},
    };
    co_await m_state.outbox().sendWithClientId(m_conversationId, "image", body, image->clientMessageId());
}

Task<> AttachmentSending::sendVoice(VoiceClip clip)
{
    // A clip without an isCancelled callback counts as not cancelled. No media access is asked, so
    // a switch of conversation does not by itself stop the clip.
    const auto goesOn = [this, &clip] {
        return !(clip.isCancelled && clip.isCancelled()) && !m_state.isConversationDeleted(m_conversationId);
    };
    if (!goesOn())
        co_return;
    const std::shared_ptr<Api> api = m_state.api();
    if (!api)
        throw StateError(MediaAccess::kUnavailableText);
    const QJsonObject reply = co_await api->upload(clip.path, m_conversationId);
    // A clip cancelled while it was uploaded is not sent, though its file is on the service.
    if (!goesOn())
        co_return;
    checkFile(reply);
    // The cast cuts towards zero: 1,999,999 microseconds become 1999 milliseconds.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(clip.duration).count();
    const OrderedJson body{
        {"file_id", reply.value("id")},
        {"file_version", reply.value("version")},
        {"duration_ms", qint64(milliseconds)},
    };
    co_await m_state.outbox().sendWithClientId(m_conversationId, "voice", body);
}

OrderedJson attachmentBody(const QString &kind, const QJsonObject &reply, const QString &caption)
{
    OrderedJson body{
        {"file_id", reply.value("id")},
        {"name", reply.value("name")},
        {"file_version", reply.value("version")},
    };
    if (kind == media_kind::kImage || kind == media_kind::kVideo) {
        const QJsonObject media = reply.value("media").toObject();
        // A size the service left out becomes 0, so the keys are present in every image or video
        // body.
        body.set("width", json::truncated(media.value("width")).value_or(0));
        body.set("height", json::truncated(media.value("height")).value_or(0));
        if (kind == media_kind::kVideo)
            body.set("duration_ms", json::truncated(media.value("duration_ms")).value_or(0));
        if (!caption.isEmpty())
            body.set("caption", caption);
    }
    return body;
}

QString droppedFileSizeText(qint64 bytes)
{
    // 13,107,200 bytes give "12.5 MiB" and 3072 give "3.0 KiB". One byte below the limit still
    // counts as KiB and is rounded to "1024.0 KiB".
    if (bytes >= kMebibyte)
        return QString::number(double(bytes) / kMebibyte, 'f', 1) + " MiB";
    return QString::number(double(bytes) / kKibibyte, 'f', 1) + " KiB";
}

QString dropProgressText(int k, int n, const QString &name)
{
    return "正在发送文件 " + QString::number(k) + "/" + QString::number(n) + "：" + name;
}

QString dropSummary(const DropOutcome &outcome)
{
    const QString sent = "已发送 " + QString::number(outcome.sent) + " 个文件";
    // Without failures the text is a single line; otherwise each failure follows on its own line.
    if (outcome.failures.isEmpty())
        return sent;
    return sent + "，" + QString::number(outcome.failures.size()) + " 个失败，请重新拖入失败文件：\n" +
           outcome.failures.join("\n");
}

} // namespace dravik
