// One row of the message list: the sender's name for another member's message, the bubble holding the body drawn
// by its kind, and a footer with the time, or the sending state of a message still in the outbox. Own messages lean
// right, others left. Given a fresher record of the same message, it changes in place.
#pragma once

#include "core/records/message_record.h"
#include "ui/chat/message_content.h"

#include <QWidget>

#include <optional>

namespace dravik {

class Label;

struct MessageRowData {
    MessageRecord message;
    QString senderName;
    bool mine = false;
    // An outbox row, not yet accepted; its refusal when the service refused it.
    bool pending = false;
    std::optional<QString> pendingStatus;
    MediaPreviewFactory mediaPreview;
    // Opens the forwarded messages of a merged forward.
    std::function<void()> onOpenMergedForward;
};

class MessageRow : public QWidget {
    Q_OBJECT

public:
    static inline const QString kSendingText = "发送中 · 点击重试";
    static inline const QString kSavedSuffix = " · 已保存";
    // The bubble takes at most this share of the list's width.
    static constexpr qreal kBubbleShare = 0.71;

    explicit MessageRow(MessageRowData data, QString conversationId, QWidget *parent = nullptr);

    void setData(MessageRowData data);
    const MessageRowData &data() const { return m_data; }
    QString messageId() const { return m_data.message.id(); }
    // The row's height at the width, measured once per width and content.
    int heightAt(int width);
    // The tint of the message the reader jumped to.
    void setHighlighted(bool highlighted);
    bool highlighted() const { return m_highlighted; }

signals:
    void retryPressed();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Placement {
        QRect sender;
        QRect bubble;
        QRect footer;
        int height = 0;
    };

    Placement place(int width) const;
    void applyData();
    QString footerText() const;

    MessageRowData m_data;
    QString m_conversationId;
    Label *m_sender = nullptr;
    QWidget *m_bubble = nullptr;
    MessageContent *m_content = nullptr;
    Label *m_footer = nullptr;
    int m_measuredWidth = -1;
    int m_measuredHeight = 0;
    bool m_highlighted = false;
};

} // namespace dravik
