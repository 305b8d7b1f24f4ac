// The body of one message inside its row, drawn by its kind: text, Markdown, a masked secret, an image or video
// space, a file, voice, a card or the summary of a merged forward, an agent's request, or a fixed line for an
// expired attachment or a body this client can't show. It draws only the body: avatar, name, time, bubble and
// sending state belong to the row. Given a new message it changes in place: the same body is left alone, and a
// secret keeps whether it was shown and copied while it stays the same message.
#pragma once

#include "core/chat/content_plan.h"
#include "core/records/message_bodies.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace dravik {

class AppState;
class Clipboard;
class SelectableText;

// Builds the thumbnail of an image or video body; without one the body shows as a frame of its size.
using MediaPreviewFactory = std::function<QWidget *(const QString &kind, const MediaMessageBody &body)>;

struct MessageContentOptions {
    // Without it, an agent's request shows only its placeholder.
    AppState *appState = nullptr;
    QString conversationId;
    // For an outbox row, the record the row builds from its payload.
    MessageRecord message;
    bool mine = false;
    // An outbox row, not yet accepted: nothing in it opens or acts.
    bool pending = false;
    bool voiceLoading = false;
    bool voicePlaying = false;
    // Whether the archive holds a copy of an expired attachment; empty without an archive.
    LocalCopyCheck hasLocalCopy;
    std::shared_ptr<Clipboard> clipboard;

    MediaPreviewFactory mediaPreview;

    std::function<void()> onVoiceTap;
    std::function<void(const QString &kind, const MediaMessageBody &body)> onOpenMedia;
    std::function<void(const MediaMessageBody &body)> onOpenAttachment;
    std::function<void()> onSaveAs;
    std::function<void(const CardMessageBody &card, const CardActionRecord &action)> onCardAction;
    std::function<void()> onOpenMergedForward;
    std::function<void(const QString &target)> onOpenLink;
};

class MessageContent : public QWidget {
    Q_OBJECT

public:
    static inline const QString kUnsupportedText = "[不支持的消息]";
    static inline const QString kExpiredText = "服务器附件已过期，可从其他设备同步已下载的副本";
    static inline const QString kAssignmentUnavailableText = "外派确认信息不可用";
    static constexpr qreal kPendingVoiceOpacity = 0.72;
    // Longer Markdown, in UTF-16 units, is shown as its plain source: laying out a rich document of that size would
    // stall the window.
    static constexpr qsizetype kLongestMarkdown = 128 * 1024;

    explicit MessageContent(MessageContentOptions options, QWidget *parent = nullptr);

    void setOptions(MessageContentOptions options);
    const MessageRecord &message() const { return m_options.message; }
    // A fresh copy of the body.
    QJsonObject body() const { return m_options.message.body().json(); }
    ContentKind contentKind() const { return m_kind; }
    // The body as it reads aloud, for the row's accessible text.
    QString accessibleText() const;
    // The text that joins a selection across messages: a text or Markdown body, or a secret while it is shown; none
    // for other kinds.
    SelectableText *selectableText() const;

private:
    MessageContentOptions m_options;
    ContentKind m_kind = ContentKind::Unsupported;
    QWidget *m_shown = nullptr;

    bool keepsShownBody(const MessageContentOptions &next, ContentKind kind) const;
    QWidget *build();
    QWidget *buildExpired();
    QWidget *buildMedia();
    QWidget *buildMarkdown();
    QWidget *buildSecret();
    QWidget *buildFile();
    QWidget *buildVoice();
    QWidget *buildCard();
    QWidget *buildMergedForward();
    QWidget *buildAgentRequest();
    QWidget *buildText(const QString &text, const QColor &color);
};

} // namespace dravik
