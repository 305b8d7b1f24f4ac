// The options of one message: copying its text, forwarding it to another conversation, starting a multi-selection
// with it, saving its attachment, removing the attachment's local copy or its unfinished download, and for the
// user's own messages the receipts. They open as a sheet from a long press or the footer, or as a menu at the pointer
// on a right click, one at a time, and only while the conversation is still open to this session.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "core/records/message_record.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QWidget;

namespace dravik {

class AppState;

// What decides the entries of a message's options.
struct MessageOptionFacts {
    QString kind;
    QString bodyText;
    bool hasFile = false;
    bool mine = false;
    bool forwardable = false;
    bool mergeable = false;
    // Selected in the message list, "" for none.
    QString selectedText;
    bool downloaded = false;
    bool partlyDownloaded = false;
};

struct MessageOption {
    QString value;
    QString icon;
    QString label;
};

// The text that "copy" puts on the clipboard; "" when the message offers none.
QString messageCopyText(const MessageOptionFacts &facts);
// The entries that hold for the message, in the order they are shown.
QList<MessageOption> messageOptionEntries(const MessageOptionFacts &facts);

class MessageOptions : public QObject {
    Q_OBJECT

public:
    static inline const QString kCopyLabel = "复制";
    static inline const QString kCopySelectionLabel = "复制选中文字";
    static inline const QString kForwardLabel = "转发到其他会话";
    static inline const QString kMultiLabel = "多选";
    static inline const QString kSaveLabel = "另存为…";
    static inline const QString kDeleteCachedLabel = "删除已下载文件";
    static inline const QString kDiscardPartialLabel = "清除下载进度";
    static inline const QString kReceiptsLabel = "查看接收状态";
    static inline const QString kDeletedCachedText = "已删除本地下载文件";
    static inline const QString kDiscardedPartialText = "已清除下载进度，下次下载从 0 开始";
    static inline const QString kTargetGoneText = "目标会话已不可用";
    static inline const QString kForwardedText = "已转发到 ";

    struct Hooks {
        // The plain text selected in the message list, "" for none.
        std::function<QString()> selectedText;
        // Starts the multi-selection with the message chosen.
        std::function<void(const MessageRecord &)> startMultiSelection;
        std::function<void(const MessageRecord &)> saveAs;
        // The conversation's members, who the receipts name.
        std::function<QList<MemberRecord>()> members;
    };

    MessageOptions(AppState &state, QWidget &screen, QString conversationId, Hooks hooks);

    // Where the text selected in the message list is read from, once the list offers a selection.
    void setSelectedTextSource(std::function<QString()> source) { m_hooks.selectedText = std::move(source); }
    bool isOpen() const { return m_open; }
    // A sheet without a position, else a menu at that global position. Ends once the chosen action has finished.
    Task<> open(MessageRecord message, std::optional<QPoint> position);
    Task<> forwardMessage(MessageRecord message);
    Task<> receipts(MessageRecord message);

signals:
    void openChanged(bool open);

private:
    Task<std::optional<QString>> choose(QList<MessageOption> entries, std::optional<QPoint> position);
    Task<> run(QString value, MessageRecord message, QString copyText);
    Task<> deleteDownloaded(MessageRecord message);
    Task<> discardPartial(MessageRecord message);
    void setOpen(bool open);

    AppState &m_state;
    QWidget &m_screen;
    QString m_conversationId;
    Hooks m_hooks;
    bool m_open = false;
};

} // namespace dravik
