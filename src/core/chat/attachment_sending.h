// Turning what the user picked, dropped, pasted or recorded into messages of one conversation: checking each file,
// preparing an image, uploading it and queueing its message through the outbox. Every step after a wait asks the
// media access taken when the work began, and stops without a word once it is out of date. Holds no widgets: the
// screen asks for captions, confirms drops and shows what comes back.
#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "base/task.h"
#include "core/chat/media_access.h"
#include "core/media/pending_image_batch.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace dravik {

class AppState;

// The largest file that goes into a conversation; a file of exactly this size is sent.
inline constexpr qint64 kSentFileLimitBytes = 104'857'600;

inline const QString kFileTooLargeMessage = "文件不能超过 100 MiB";
inline const QString kUploadStoppedMessage = "会话已切换，已停止上传。";
inline const QString kSendStoppedMessage = "会话已切换，已停止发送。";

// One dropped file that passed its checks.
struct DroppedChatFile {
    // As it was dropped.
    QString path;
    // The part after the last "/" or "\".
    QString name;
    // When it was checked.
    qint64 size = 0;
};

struct DropCheck {
    QList<DroppedChatFile> accepted;
    // One line per refused path: its name, "：" and why.
    QStringList rejected;
};

struct DropOutcome {
    int sent = 0;
    // One line per file that failed: its name, "：" and the error's text.
    QStringList failures;
};

// A finished voice recording, as the recorder hands it over.
struct VoiceClip {
    QString path;
    // Finer than milliseconds: the message counts whole milliseconds, cut down.
    std::chrono::microseconds duration{};
    // Asked at the time: the recording was cancelled or its recorder went away while the clip is being sent.
    std::function<bool()> isCancelled;
};

// Asks for the caption of an "image" or "video"; nothing when the user cancelled.
using CaptionPrompt = std::function<Task<std::optional<QString>>(QString kind)>;
// The k-th of n files, from 1, is about to be sent.
using DropProgress = std::function<void(int k, int n, QString name)>;

class AttachmentSending : public QObject {
public:
    AttachmentSending(AppState &state, QString conversationId, QObject *parent = nullptr);

    // Whether work under the snapshot may still touch this conversation.
    bool current(const MediaAccess &access) const;

    // Sends one local file as an image, a video (by `mediaKind`, else by its ending) or a plain file. True when
    // the message was queued and the snapshot still holds; false when the work stopped silently, a cancelled
    // caption included. Without a prompt no caption is asked. Fails when a check, the upload or the queueing fails.
    Task<bool> sendAttachment(QString path, MediaAccess access, std::optional<QString> mediaKind, CaptionPrompt prompt);

    // Sorts dropped paths into files to send and lines for what is refused. Nothing when the snapshot went out of
    // date meanwhile.
    Task<std::optional<DropCheck>> checkDroppedPaths(QStringList paths, MediaAccess access);
    // Sends the files one after another, without captions; a failed file is noted and the next one goes on.
    Task<DropOutcome> sendDroppedFiles(QList<DroppedChatFile> files, MediaAccess access, DropProgress progress);

    // The callbacks of PendingImageBatch::sendAll under the snapshot.
    PendingImageBatch::Upload pendingImageUpload(MediaAccess access);
    PendingImageBatch::Send pendingImageSend(MediaAccess access);

    // Uploads the clip and queues its voice message, unless the clip was cancelled or the conversation deleted
    // meanwhile. Errors pass to the caller.
    Task<> sendVoice(VoiceClip clip);

private:
    Task<QJsonObject> upload(QString path, MediaAccess access, std::optional<QString> kind);
    Task<QJsonObject> uploadPendingImage(PendingImagePtr image, MediaAccess access);
    Task<> queuePendingImage(PendingImagePtr image, QJsonObject uploaded, MediaAccess access);
    QString temporaryFolder() const;

    AppState &m_state;
    QString m_conversationId;
};

// The body of a picked or dropped file's message from the upload's reply, keys in the order the service reads them.
OrderedJson attachmentBody(const QString &kind, const QJsonObject &reply, const QString &caption);
// "12.5 MiB" from 1 MiB on, else "3.0 KiB".
QString droppedFileSizeText(qint64 bytes);
QString dropProgressText(int k, int n, const QString &name);
// "已发送 n 个文件", and the failed files when there are any.
QString dropSummary(const DropOutcome &outcome);

} // namespace dravik
