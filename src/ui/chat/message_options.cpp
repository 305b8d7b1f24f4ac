/*
 * Gathers what is known of a message, turns it into option entries, lets the user pick one and
 * carries the pick out. open() leads the way: messageOptionEntries() lists the entries, choose()
 * shows them as a menu or a sheet, and run() acts on the value that comes back. Those values tie
 * the steps together, so each must read the same where it is listed and where it is run. A wait
 * gives the session or conversation time to change, so a MediaAccess taken at the start is asked
 * again afterwards.
 */
#include "ui/chat/message_options.h"

#include "core/api/api.h"
#include "core/chat/media_access.h"
#include "core/chat/message_forwarding.h"
#include "core/media/attachment_downloads.h"
#include "core/records/file_record.h"
#include "core/records/message_bodies.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "platform/clipboard.h"
#include "ui/chat/forward_dialog.h"
#include "ui/chat/receipts_dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/icon.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/sheet.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QPainter>
#include <QStandardItemModel>

namespace dravik {

namespace {

constexpr int kValueRole = Qt::UserRole + 1;
constexpr int kIconRole = Qt::UserRole + 2;

const QStringList kSavableKinds{"file", "image", "video", "voice"};

// One list row per entry, its icon before its label; a tap ends the sheet with the entry's value.
class OptionsSheet : public Sheet {
public:
    explicit OptionsSheet(const QList<MessageOption> &entries)
    {
        setObjectName("message-options");
        auto *model = new QStandardItemModel(this);
        for (const auto &entry : entries) {
            auto *item = new QStandardItem(entry.label);
            item->setEditable(false);
            item->setData(entry.value, kValueRole);
            item->setData(entry.icon, kIconRole);
            model->appendRow(item);
        }
        auto *list = new TileList;
        list->setObjectName("message-option-list");
        list->setDense(true);
        list->setModel(model);
        // The icon is inset by a fifth of the width on each side: a 40 by 40 rectangle leaves 8
        // around a 24 pixel icon.
        list->setLeadingPainter([](QPainter &painter, const QRect &rect, const QModelIndex &index) {
            const int inset = rect.width() / 5;
            Icon(index.data(kIconRole).toString())
                .paint(painter, rect.adjusted(inset, inset, -inset, -inset), theme::kSecondaryText);
        });
        // The list gets the height of all its rows: 5 entries at 40 pixels make 200. The model
        // must be set first, as row 0 is measured; the floor of 1 keeps a hint of -1 from giving a
        // negative height.
        list->setFixedHeight(int(entries.size()) * std::max(1, list->sizeHintForRow(0)));
        connect(list, &TileList::chosen, this, [this](const QModelIndex &index) { finish(index.data(kValueRole)); });
        setContent(list);
        setInitialFocus(list);
    }
};

} // namespace

// Selected text wins over the whole body, but just for the two text kinds: an image whose body
// holds a file name gives "" and so gets no copy entry.
QString messageCopyText(const MessageOptionFacts &facts)
{
    if (facts.kind != "text" && facts.kind != "markdown")
        return {};
    return facts.selectedText.isEmpty() ? facts.bodyText : facts.selectedText;
}

// Works on the facts alone, without waits or state. A text message of the user's own that can be
// forwarded and merged gives copy, forward, multi, receipts, in that order.
QList<MessageOption> messageOptionEntries(const MessageOptionFacts &facts)
{
    QList<MessageOption> entries;
    if (!messageCopyText(facts).isEmpty()) {
        const auto &label =
            facts.selectedText.isEmpty() ? MessageOptions::kCopyLabel : MessageOptions::kCopySelectionLabel;
        entries.append({"copy", "content-copy", label});
    }
    if (facts.forwardable)
        entries.append({"forward", "share-outline", MessageOptions::kForwardLabel});
    if (facts.mergeable)
        entries.append({"multi", "checkbox-multiple-marked-outline", MessageOptions::kMultiLabel});
    if (kSavableKinds.contains(facts.kind) && facts.hasFile)
        entries.append({"save", "download-outline", MessageOptions::kSaveLabel});
    // Not tied to a kind: open() leaves both download facts false for a message without a file.
    if (facts.downloaded)
        entries.append({"delete-cached", "delete-outline", MessageOptions::kDeleteCachedLabel});
    if (facts.partlyDownloaded)
        entries.append({"discard-partial", "broom", MessageOptions::kDiscardPartialLabel});
    if (facts.mine)
        entries.append({"receipts", "check-all", MessageOptions::kReceiptsLabel});
    return entries;
}

// The screen is the parent and deletes this object when it goes, so m_screen stays valid; the
// AppState has to outlive both.
MessageOptions::MessageOptions(AppState &state, QWidget &screen, QString conversationId, Hooks hooks)
    : QObject(&screen)
    , m_state(state)
    , m_screen(screen)
    , m_conversationId(std::move(conversationId))
    , m_hooks(std::move(hooks))
{
}

Task<> MessageOptions::open(MessageRecord message, std::optional<QPoint> position)
{
    const MediaAccess access(m_state, m_conversationId);
    if (m_open || !m_state.api() || !access.current())
        co_return;
    // Held from the first wait on, so that a second press opens nothing meanwhile.
    setOpen(true);
    // Covers each way out from here, an early co_return or an exception as well, so the options
    // can't stay marked open.
    const auto closing = finally(this, [this] { setOpen(false); });

    const MessageBody body = message.body();
    // The selection is read here, before the waits, so copy later gives the text as it was when
    // the options were asked for, even if it has been deselected since.
    MessageOptionFacts facts{.kind = message.kind(),
                             .bodyText = body.text().value_or(QString()),
                             .hasFile = MediaMessageBody(body.json()).fileId().has_value(),
                             .mine = message.senderId() == m_state.userId(),
                             .forwardable = canForward(message),
                             .mergeable = canMergeForward(message),
                             .selectedText = m_hooks.selectedText ? m_hooks.selectedText() : QString()};
    if (facts.hasFile) {
        auto &downloads = m_state.attachments();
        // A local copy that can't be looked at now is offered nothing for.
        facts.downloaded =
            co_await valueOr(downloads.hasDownloaded(message.attachment(), message.attachmentVersion()), false);
        facts.partlyDownloaded =
            co_await valueOr(downloads.hasPartialDownload(message.attachment(), message.attachmentVersion()), false);
        if (!access.current())
            co_return;
    }
    const auto entries = messageOptionEntries(facts);
    if (entries.isEmpty())
        co_return;
    const auto chosen = co_await choose(entries, position);
    if (!chosen || !access.current())
        co_return;
    co_await run(*chosen, message, messageCopyText(facts));
}

Task<std::optional<QString>> MessageOptions::choose(QList<MessageOption> entries, std::optional<QPoint> position)
{
    if (position) {
        QList<MenuItem> items;
        for (const auto &entry : entries)
            items.append({.value = entry.value, .text = entry.label, .icon = Icon(entry.icon)});
        co_return co_await openMenu(m_screen, *position, items);
    }
    Navigator *navigator = Navigator::of(&m_screen);
    if (!navigator)
        co_return std::nullopt;
    const QVariant value = co_await navigator->open(new OptionsSheet(entries));
    // A tapped entry gives a valid value, so an invalid one means the sheet closed without a
    // choice.
    if (!value.isValid())
        co_return std::nullopt;
    co_return value.toString();
}

// The strings are those set in messageOptionEntries(); one that matches no branch does nothing.
// Actions with a co_await keep open() waiting until they end, and a hook that isn't set is
// skipped, as calling an empty std::function throws.
Task<> MessageOptions::run(QString value, MessageRecord message, QString copyText)
{
    // The menu has closed: the actions may open what they need.
    setOpen(false);
    if (value == "copy") {
        if (const auto &clipboard = m_state.platform().clipboard)
            clipboard->setText(copyText);
    } else if (value == "forward") {
        co_await forwardMessage(message);
    } else if (value == "multi") {
        if (m_hooks.startMultiSelection)
            m_hooks.startMultiSelection(message);
    } else if (value == "save") {
        if (m_hooks.saveAs)
            m_hooks.saveAs(message);
    } else if (value == "delete-cached") {
        co_await deleteDownloaded(message);
    } else if (value == "discard-partial") {
        co_await discardPartial(message);
    } else if (value == "receipts") {
        co_await receipts(message);
    }
}

// The attachment and version are the same pair that open() asked hasDownloaded() about.
// showError() also carries the success notice, reached only when nothing was thrown.
Task<> MessageOptions::deleteDownloaded(MessageRecord message)
{
    try {
        co_await m_state.attachments().deleteDownloaded(message.attachment(), message.attachmentVersion());
    } catch (const std::exception &) {
        // A copy that can't be removed now stays; nothing to tell.
        co_return;
    }
    showError(m_screen, kDeletedCachedText);
}

Task<> MessageOptions::discardPartial(MessageRecord message)
{
    try {
        co_await m_state.attachments().discardPartialDownload(message.attachment(), message.attachmentVersion());
    } catch (const std::exception &) {
        co_return;
    }
    showError(m_screen, kDiscardedPartialText);
}

// Can be called without open(), so it takes its own MediaAccess and asks it after choosing and
// after sending.
Task<> MessageOptions::forwardMessage(MessageRecord message)
{
    const MediaAccess access(m_state, m_conversationId);
    if (!access.current())
        co_return;
    const auto target = co_await chooseForwardTarget(m_screen, &m_state, m_conversationId);
    if (!target || !access.current())
        co_return;
    const QString targetId = target->id();
    // The target could have left the list while the dialog was up, so it is looked up again by id
    // before anything is sent.
    if (!forwardTargetListed(m_state, targetId)) {
        showError(m_screen, kTargetGoneText);
        co_return;
    }
    const QString title = m_state.conversationOperations().conversationTitle(*target);
    try {
        co_await m_state.conversationOperations().forwardMessage(targetId, message.id());
    } catch (const std::exception &error) {
        if (access.current())
            showError(m_screen, error);
        co_return;
    }
    if (access.current())
        showError(m_screen, kForwardedText + title);
}

// A failed request ends in a notice and opens no sheet. The members are read after the wait, so
// they are those of the moment the sheet opens; without the hook it gets an empty list.
Task<> MessageOptions::receipts(MessageRecord message)
{
    const auto api = m_state.api();
    if (!api)
        co_return;
    QList<ReceiptRecord> receipts;
    try {
        receipts = co_await api->list<ReceiptRecord>(ApiPath("conversations") / m_conversationId / "messages" /
                                                     message.id() / "receipts");
    } catch (const std::exception &error) {
        showError(m_screen, error);
        co_return;
    }
    Navigator *navigator = Navigator::of(&m_screen);
    if (!navigator)
        co_return;
    const auto members = m_hooks.members ? m_hooks.members() : QList<MemberRecord>();
    co_await navigator->open(new ReceiptsSheet(m_state, receipts, members));
}

void MessageOptions::setOpen(bool open)
{
    if (open == m_open)
        return;
    // Set before the signal, so that a slot calling isOpen() reads the new state.
    m_open = open;
    emit openChanged(open);
}

} // namespace dravik
