// One row of the message list: the sender's avatar, and for another member's message the sender's name; a line
// naming where a forwarded message came from; the bubble holding the body drawn by its kind; and a footer with the
// time and a "more" mark, or the sending state of a message still in the outbox. Own messages lean right, others
// left. A call record is a centred line of its own. While messages are being selected a check box leads the row
// and the row as a whole takes the clicks. Given a fresher record of the same message, it changes in place.
#pragma once

#include "core/records/member_record.h"
#include "core/records/message_record.h"
#include "ui/chat/message_content.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

namespace dravik {

class AppState;
class AvatarPainter;
class CheckBox;
class Label;

struct MessageRowData {
    MessageRecord message;
    QString senderName;
    // Whose avatar the row shows: the sender, or for the user's own messages the user.
    std::optional<MemberRecord> avatar;
    bool mine = false;
    // An outbox row, not yet accepted; its refusal when the service refused it.
    bool pending = false;
    std::optional<QString> pendingStatus;
    // The multi-selection: whether it is on, whether this message is ticked, may be ticked, and whether a send of
    // the selection holds every box.
    bool selecting = false;
    bool selected = false;
    bool selectable = false;
    bool selectionHeld = false;
    MediaPreviewFactory mediaPreview;
    // What the body's taps do; none for an outbox row but the link.
    std::function<void(const MediaMessageBody &body)> onOpenAttachment;
    std::function<void()> onSaveAs;
    std::function<void(const CardMessageBody &card, const CardActionRecord &action)> onCardAction;
    std::function<void()> onOpenMergedForward;
    std::function<void(const QString &target)> onOpenLink;
    // A voice message: whether it loads or plays, and what a tap on it does.
    bool voiceLoading = false;
    bool voicePlaying = false;
    std::function<void()> onVoiceTap;
};

class MessageRow : public QWidget {
    Q_OBJECT

public:
    static inline const QString kSendingText = "发送中 · 点击重试";
    static inline const QString kSavedSuffix = " · 已保存";
    static inline const QString kForwardedPrefix = "转发自 ";
    static inline const QString kCallRecordText = "通话记录";
    static inline const QString kSelectableName = "选择消息";
    static inline const QString kUnselectableName = "此消息不能合并转发";
    static constexpr int kAvatarSize = 36;
    // The bubble takes at most this share of the window's width.
    static constexpr qreal kBubbleShare = 0.71;

    // The avatars are painted by the list's one painter.
    MessageRow(AppState &state, AvatarPainter &avatars, MessageRowData data, QString conversationId,
               QWidget *parent = nullptr);

    void setData(MessageRowData data);
    const MessageRowData &data() const { return m_data; }
    QString messageId() const { return m_data.message.id(); }
    bool isCallRecord() const { return m_data.message.kind() == "call_record"; }
    // The room kept free at the row's right end, such as for the history navigator.
    void setTrailingRoom(int pixels);
    // The row's height at the width, measured once per width and content.
    int heightAt(int width);
    // The tint of the message the reader jumped to.
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }

    // The body's text that a selection across messages may take, if any.
    SelectableText *selectableText() const { return m_content->selectableText(); }
    QWidget &bubble() const { return *m_bubble; }
    QWidget &footer() const { return *m_footer; }
    CheckBox &checkBox() const { return *m_check; }
    // Where the avatar is painted; empty for a call record.
    const QRect &avatarRect() const { return m_avatarRect; }
    Label &forwardedLine() const { return *m_forwarded; }

signals:
    void retryPressed();
    // atPointer: a menu at the position, else a sheet.
    void optionsRequested(QPoint globalPosition, bool atPointer);
    void selectionToggled();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Placement {
        QRect check;
        QRect avatar;
        QRect sender;
        QRect forwarded;
        QRect bubble;
        QRect footer;
        int height = 0;
    };

    Placement place(int width) const;
    Placement placeCallRecord(int width) const;
    void placeParts();
    void applyData();
    QString footerText() const;
    QString forwardedText() const;
    bool offersOptions() const { return !m_data.pending && !isCallRecord() && !m_data.selecting; }
    // The parts that take the pointer outside the multi-selection.
    QList<QWidget *> parts() const;
    MessageContentOptions contentOptions() const;
    void watchLongPress(QWidget &target);

    AppState &m_state;
    AvatarPainter &m_avatars;
    MessageRowData m_data;
    QString m_conversationId;
    CheckBox *m_check = nullptr;
    QRect m_avatarRect;
    Label *m_sender = nullptr;
    Label *m_forwarded = nullptr;
    QWidget *m_bubble = nullptr;
    MessageContent *m_content = nullptr;
    QWidget *m_footer = nullptr;
    Label *m_footerText = nullptr;
    QWidget *m_more = nullptr;
    int m_trailingRoom = 0;
    // The times in the footer read "HH:mm" for today only, so they are written again from the next local midnight.
    QDateTime m_footerValidUntil;
    int m_measuredWidth = -1;
    int m_measuredHeight = 0;
    bool m_highlighted = false;
    bool m_pressedForSelection = false;
};

} // namespace dravik
