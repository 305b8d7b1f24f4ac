// Choosing up to 50 of a conversation's text, Markdown and image messages and forwarding them together: the mode
// is off, selecting, or sending, and while sending nothing changes the selection. Sending asks for the target and a
// confirmation; one message goes as an ordinary forward, two or more as one merged record. The screen shows the
// count and the toolbar while the mode is on, and the rows their check boxes.
#pragma once

#include "base/task.h"
#include "core/records/message_record.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class QWidget;

namespace dravik {

class AppState;

// The lines that preview a selection, in seq order: at most the first four, each its sender and its text.
QStringList mergePreviewLines(const QList<MessageRecord> &sorted);

class MergeSelection : public QObject {
    Q_OBJECT

public:
    static constexpr int kLargestSelection = 50;
    static constexpr int kPreviewLines = 4;
    static inline const QString kLimitText = "一次最多选择 50 条消息";
    static inline const QString kForwardedText = "已转发到 ";

    MergeSelection(AppState &state, QWidget &screen, QString conversationId);

    bool selecting() const { return m_selecting; }
    bool sending() const { return m_sending; }
    int count() const { return int(m_order.size()); }
    bool contains(const QString &messageId) const { return m_selected.contains(messageId); }
    // In the order they were ticked.
    QList<MessageRecord> selected() const;

    // Turns the mode on with this message alone selected.
    void start(const MessageRecord &message);
    void toggle(const MessageRecord &message);
    void cancel();
    // Ends once the selection was forwarded, refused or abandoned.
    Task<> send();

signals:
    void changed();

private:
    void setSending(bool sending);

    AppState &m_state;
    QWidget &m_screen;
    QString m_conversationId;
    bool m_selecting = false;
    bool m_sending = false;
    QStringList m_order;
    QHash<QString, MessageRecord> m_selected;
};

} // namespace dravik
