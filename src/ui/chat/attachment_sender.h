// What the chat screen sends besides a plain text: the composer's text together with its pasted images, a picked
// photo, video or file with its caption, dropped files after the drop question, a paste from the clipboard and a
// finished voice clip. It keeps the flags that let only one of these run at a time, asks the user what must be
// asked, and shows what went wrong. The work on files is AttachmentSending's.
#pragma once

#include "base/task.h"
#include "core/chat/attachment_sending.h"
#include "core/records/conversation_record.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace dravik {

class Api;
class AppState;
class Composer;
class MessageWindow;

class AttachmentSender : public QObject {
    Q_OBJECT

public:
    // `screen` shows the dialogs and notices and is the chat's page; `toBottom` follows the newest message.
    AttachmentSender(AppState &state, ConversationRecord conversation, QWidget &screen, Composer &composer,
                     MessageWindow &window, std::function<void()> toBottom);

    bool sending() const { return m_sending; }
    bool attaching() const { return m_attaching; }
    bool dropping() const { return m_dropping; }
    // "正在发送文件 k/n：name" while the k-th of n dropped files goes out.
    const std::optional<QString> &dropProgress() const { return m_dropProgress; }

    // Picks and drops wait for nothing else to run, for the page's session and for a conversation that is there.
    bool canReceiveFiles() const;
    // The chat's merge selection and a voice recording under way keep files out too.
    void setMergeSelecting(bool selecting);
    void setVoiceCapturing(bool capturing);
    // Makes the strip of what the conversation's agents can take, for the drop question.
    void setCapabilitiesStrip(std::function<QWidget *()> make) { m_capabilities = std::move(make); }

    // The composer's text after its pasted images, each its own message. Never fails: errors are shown.
    Task<> send();
    // Opens the file dialog: "image", "video", or any file without a kind. Never fails.
    Task<> pickAndSend(std::optional<QString> mediaKind);
    // The drop target's callback: checks the paths, asks, then sends. Never fails.
    Task<> sendDroppedFiles(QStringList paths);
    // Images on the clipboard join the pending ones; without any, the clipboard's text goes into the composer when
    // `textFallback` is set.
    Task<> pasteFromClipboard(bool textFallback);
    // The voice recorder's clip callback: errors pass to it, which tells the user.
    Task<> sendVoice(VoiceClip clip);

    // "发送到" of the drop: the conversation's title, a direct one named after the other member.
    QString targetTitle() const;

signals:
    // A flag or the drop progress changed.
    void changed();

private:
    bool busy() const { return m_sending || m_attaching || m_dropping; }
    void setFlags(bool sending, bool attaching, bool dropping);
    void sent();
    Task<std::optional<QString>> askCaption(QString kind);
    Task<> confirmAndSend(DropCheck check, MediaAccess access, QString title);

    AppState &m_state;
    // As the screen was opened with it; the listed record counts when there is one.
    ConversationRecord m_conversation;
    QString m_conversationId;
    QWidget &m_screen;
    Composer &m_composer;
    MessageWindow &m_window;
    std::function<void()> m_toBottom;
    std::function<QWidget *()> m_capabilities;
    AttachmentSending *m_work;
    // The session the screen was opened in: files go only to it.
    std::shared_ptr<Api> m_openedApi;
    quint64 m_openedGeneration = 0;

    bool m_sending = false;
    bool m_attaching = false;
    bool m_dropping = false;
    bool m_mergeSelecting = false;
    bool m_voiceCapturing = false;
    std::optional<QString> m_dropProgress;
};

} // namespace dravik
