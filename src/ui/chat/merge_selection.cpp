/*
 * Keeps the ticked messages and carries them through target, confirmation and forwarding. Ids in
 * tick order and records by id are changed together, and changed() tells the toolbar and other
 * listeners to read the state again. send() is a coroutine that works on a sorted copy taken
 * before its first wait, and after each wait it checks again that the source, and once chosen the
 * target, can still be used. The sending flag goes up only after the confirmation and blocks
 * start(), toggle() and cancel() until it falls.
 */
#include "ui/chat/merge_selection.h"

#include "core/chat/media_access.h"
#include "core/chat/message_forwarding.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/chat/forward_dialog.h"
#include "ui/chat/merge_confirm_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"

#include <algorithm>

namespace dravik {

namespace {

QString previewText(const MessageRecord &message)
{
    if (message.kind() == "image")
        return "[图片]";
    QString text = message.body().text().value_or(QString());
    // The pair goes first, or a Windows line end would become two spaces: "a\r\nb" gives "a b".
    text.replace("\r\n", " ");
    text.replace('\n', ' ');
    text.replace('\r', ' ');
    return text;
}

} // namespace

QStringList mergePreviewLines(const QList<MessageRecord> &sorted)
{
    QStringList lines;
    for (const auto &message : sorted.mid(0, MergeSelection::kPreviewLines))
        lines.append(message.senderName().value_or("成员") + "：" + previewText(message));
    return lines;
}

// The screen is the QObject parent, so this object goes with it and does not outlive the reference
// it holds.
MergeSelection::MergeSelection(AppState &state, QWidget &screen, QString conversationId)
    : QObject(&screen)
    , m_state(state)
    , m_screen(screen)
    , m_conversationId(std::move(conversationId))
{
}

QList<MessageRecord> MergeSelection::selected() const
{
    QList<MessageRecord> messages;
    // The hash has no order of its own, so the id list decides the sequence.
    for (const auto &id : m_order)
        messages.append(m_selected.value(id));
    return messages;
}

void MergeSelection::start(const MessageRecord &message)
{
    if (m_sending)
        return;
    m_selecting = true;
    m_order.clear();
    m_selected.clear();
    // A message that cannot be forwarded still turns the mode on, with nothing selected.
    if (canMergeForward(message)) {
        m_order.append(message.id());
        m_selected.insert(message.id(), message);
    }
    emit changed();
}

void MergeSelection::toggle(const MessageRecord &message)
{
    if (!m_selecting || m_sending || !canMergeForward(message))
        return;
    const QString id = message.id();
    // Removal is tried before the limit is tested, so a ticked message can be unticked at 50. A
    // fifty-first tick shows the notice and leaves the selection as it was, without changed().
    if (m_selected.remove(id)) {
        m_order.removeOne(id);
    } else if (m_order.size() >= kLargestSelection) {
        showError(m_screen, kLimitText);
        return;
    } else {
        m_order.append(id);
        m_selected.insert(id, message);
    }
    emit changed();
}

void MergeSelection::cancel()
{
    if (m_sending)
        return;
    m_selecting = false;
    m_order.clear();
    m_selected.clear();
    emit changed();
}

void MergeSelection::setSending(bool sending)
{
    m_sending = sending;
    emit changed();
}

Task<> MergeSelection::send()
{
    const MediaAccess source(m_state, m_conversationId);
    if (!source.current() || m_order.isEmpty() || m_sending)
        co_return;
    auto sorted = selected();
    std::sort(sorted.begin(), sorted.end(), [](const MessageRecord &a, const MessageRecord &b) {
        // The id settles equal seq values: (7, "b"), (5, "z"), (7, "a") become z, a, b.
        return a.seq() != b.seq() ? a.seq() < b.seq() : a.id() < b.id();
    });
    const auto target = co_await chooseForwardTarget(m_screen, &m_state, m_conversationId);
    if (!target || !source.current())
        co_return;
    const QString targetId = target->id();
    const QString title = m_state.conversationOperations().conversationTitle(*target);
    const MediaAccess destination(m_state, targetId);
    // Evaluated anew at each call, since the target can be hidden or lost while the confirmation
    // is open or the request runs.
    const auto targetUsable = [&] { return destination.current() && !m_state.isConversationHidden(targetId); };
    if (!targetUsable())
        co_return;

    Navigator *navigator = Navigator::of(&m_screen);
    if (!navigator)
        co_return;
    const bool more = sorted.size() > kPreviewLines;
    const QVariant confirmed =
        co_await navigator->open(new MergeConfirmDialog(title, int(sorted.size()), mergePreviewLines(sorted), more));
    if (!confirmed.toBool() || !source.current() || !targetUsable())
        co_return;

    setSending(true);
    // Lowers the flag on the early return after an error too; the selection is then still there
    // for another try.
    const auto ending = finally(this, [this] { setSending(false); });
    try {
        if (sorted.size() == 1)
            co_await m_state.conversationOperations().forwardMessage(targetId, sorted.first().id());
        else
            co_await m_state.conversationOperations().forwardMerged(m_conversationId, targetId, sorted);
    } catch (const std::exception &error) {
        if (source.current())
            showError(m_screen, error);
        co_return;
    }
    if (source.current() && targetUsable()) {
        // cancel() does nothing while the flag is up, so it is lowered by hand first. The guard's
        // setSending(false) afterwards just emits changed() once more.
        m_sending = false;
        cancel();
        showError(m_screen, kForwardedText + title);
    }
}

} // namespace dravik
