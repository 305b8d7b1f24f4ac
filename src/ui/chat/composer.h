// The area at the bottom of a chat in which the user writes and chooses what to send: the text field with its
// modes (plain, Markdown, secret), the mention picker of groups, the emoji and more panels, and the strip of pasted
// images. It keeps the conversation's draft, secret flag included, as the user types.
//
// It sends nothing itself. The page answers sendRequested() with message(), takes the text with takeText() once
// the pasted images are out, and gives it back with returnText() when queueing it fails. The page also pastes, on
// pasteRequested(), into pendingImages() followed by imagesAdded(), or as text with pastePlainText().
#pragma once

#include "core/chat/mention_query.h"
#include "core/media/pending_image_batch.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"

#include <QWidget>

namespace dravik {

class ActionTile;
class AppState;
class Button;
class EmojiPanel;
class IconButton;
class Label;
class MentionPicker;
class MorePanel;
class PendingImageStrip;
class TextArea;

// What a send took from the composer when it began.
struct ComposerMessage {
    // The field's text as it was, which takeText() removes.
    QString taken;
    // What goes out: the taken text, trimmed.
    QString text;
    bool secret = false;
    // The ids of the members chosen from the picker whose mention the text still holds.
    QStringList mentionIds;
};

class Composer : public QWidget {
    Q_OBJECT

public:
    Composer(AppState &state, ConversationRecord conversation, QWidget *parent = nullptr);
    // Pasted images that never went out leave no copy behind.
    ~Composer() override;

    // A fresher record of the same conversation (its kind and owner).
    void setConversation(ConversationRecord conversation);
    // The conversation's members, the mention candidates.
    void setMembers(QList<MemberRecord> members);
    void setSending(bool sending);
    void setAttaching(bool attaching);
    // While a voice recording is prepared, runs or is being sent, the mode switch and the buttons rest.
    void setCaptureBusy(bool busy);
    // The hold-to-talk control shown in voice mode; without one the composer offers no voice mode.
    void setHoldToTalk(QWidget *button);
    // The strip of what the conversation's agents can receive, shown while the more panel is open or images are
    // pending.
    void setCapabilitiesStrip(QWidget *strip);
    // What offers an agent's secure form by itself; it stands first, above everything else.
    void setSecurePrompt(QWidget *prompt);

    QString text() const;
    bool secretMode() const { return m_secretMode; }
    bool markdownMode() const { return m_markdownMode; }
    bool voiceMode() const { return m_voiceMode; }
    const QString &conversationId() const { return m_conversationId; }
    bool emojiPanelOpen() const { return m_emojiPanelOpen; }
    bool morePanelOpen() const { return m_morePanelOpen; }
    bool mentionOpen() const { return m_mention.open(); }
    const MentionQuery &mention() const { return m_mention; }
    QList<MemberRecord> mentionMatches() const;
    // A send may start: nothing is going out, and there is text to send or an image pending.
    bool canSend() const;

    ComposerMessage message() const;
    // Takes the message's text out of the field, leaving what was typed since, clears the draft of it and closes
    // the picker. Gives the kind to send it as: "secret", "markdown" or "text".
    QString takeText(const ComposerMessage &message);
    // Puts back a text whose queueing failed, before what was typed since, and keeps it as the draft again.
    void returnText(const ComposerMessage &message);
    // Secret mode lasts for one message.
    void endSecretMode();

    PendingImageBatch &pendingImages() { return m_pendingImages; }
    // Drops the pasted images and deletes their copies.
    void clearPendingImages();
    // After the page added pasted images: the strip shows them, the panels close and the field takes the focus.
    void imagesAdded();
    void pastePlainText(const QString &text);

    void chooseMention(const MemberRecord &member);
    void insertEmoji(const QString &emoji);
    void toggleEmoji();
    void focusText();
    TextArea &field() const { return *m_field; }

signals:
    void sendRequested();
    // Ctrl+V in the field, with a text fallback; the more panel's "粘贴图片", without one.
    void pasteRequested(bool textFallback);
    // "image", "video", or empty for any file.
    void attachRequested(const QString &mediaKind);
    void cardRequested();
    void filesRequested();
    void voiceModeChanged(bool voiceMode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape from the panels' buttons closes the open panel and gives the text back the focus.
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildInputRow();
    void buildMorePanel();
    void textChanged();
    void updateMention();
    void closeMention();
    void saveDraft();
    void setEditing(const TextEditing &editing);
    TextEditing editing() const;
    void toggleVoiceMode();
    void toggleMorePanel();
    void toggleSecretMode();
    void toggleMarkdownMode();
    void requestSend();
    bool handleKey(QKeyEvent *key);
    Task<> removePendingImage(QString imageId);
    void refresh();

    AppState &m_state;
    ConversationRecord m_conversation;
    QString m_conversationId;
    QList<MemberRecord> m_members;
    QList<QPair<QString, QString>> m_chosenMentions; // member id, text put in
    PendingImageBatch m_pendingImages;

    bool m_secretMode = false;
    bool m_markdownMode = false;
    bool m_voiceMode = false;
    bool m_emojiPanelOpen = false;
    bool m_morePanelOpen = false;
    bool m_sending = false;
    bool m_attaching = false;
    bool m_captureBusy = false;
    MentionQuery m_mention;

    MentionPicker *m_picker;
    PendingImageStrip *m_strip;
    QWidget *m_inputRow;
    IconButton *m_voiceSwitch = nullptr;
    TextArea *m_field = nullptr;
    QWidget *m_holdToTalk = nullptr;
    QWidget *m_capabilities = nullptr;
    IconButton *m_emojiButton = nullptr;
    IconButton *m_moreButton = nullptr;
    Button *m_sendButton = nullptr;
    EmojiPanel *m_emojiPanel;
    Label *m_markdownLine;
    Label *m_secretLine;
    MorePanel *m_morePanel;
    QList<ActionTile *> m_attachTiles;
    ActionTile *m_secretTile = nullptr;
    ActionTile *m_markdownTile = nullptr;
};

} // namespace dravik
