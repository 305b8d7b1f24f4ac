/*
 * Turns the loaded messages into the user's own entries and works out which of them matches the
 * reading position. setMessages() replaces the entries and setPosition() stores the seq. Both emit
 * changed(), after which a view reads entries, active index and marker anew, since none of these
 * results is cached.
 */
#include "ui/chat/history_navigator.h"

#include "base/text.h"
#include "core/state/app_state.h"
#include "core/text/message_preview.h"

#include <cmath>

namespace dravik {

namespace {

const QString kLeadingColon = "：";

QString ownPreview(const MessageRecord &message)
{
    QString preview = messagePreview(message.withoutSenderName());
    // Without a sender name the preview can begin with the colon that would follow the name, so
    // one is dropped.
    if (preview.startsWith(kLeadingColon))
        preview.remove(0, kLeadingColon.size());
    return preview;
}

} // namespace

HistoryNavigator::HistoryNavigator(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

void HistoryNavigator::setMessages(const QList<MessageRecord> &messages)
{
    const QString userId = m_state.userId();
    m_entries.clear();
    for (const MessageRecord &message : messages) {
        if (message.senderId() == userId)
            m_entries.append({message, ownPreview(message)});
    }
    emit changed();
}

void HistoryNavigator::setPosition(qint64 seq)
{
    // An unset position equals no seq, so the first call always gets through.
    if (m_position == seq)
        return;
    m_position = seq;
    emit changed();
}

QList<HistoryNavigator::Entry> HistoryNavigator::filtered(const QString &filter) const
{
    const QString needle = filter.trimmed().toLower();
    QList<Entry> passing;
    for (const Entry &entry : m_entries) {
        // A blank filter trims to an empty needle, which every preview contains.
        if (entry.preview.toLower().contains(needle))
            passing.append(entry);
    }
    return passing;
}

int HistoryNavigator::activeIndex() const
{
    if (m_entries.isEmpty())
        return -1;
    if (!m_position)
        return int(m_entries.size()) - 1;
    int active = 0;
    // With seqs 10, 20, 30 in that order, position 25 gives index 1; position 5 precedes them all
    // and leaves 0.
    for (int index = 0; index < m_entries.size(); ++index) {
        if (m_entries[index].message.seq() <= *m_position)
            active = index;
    }
    return active;
}

int HistoryNavigator::markerPosition() const
{
    if (m_entries.size() <= 1)
        return 0;
    // Four entries with index 1 active give 1/3 of the 6 steps, mark 2. The return above keeps the
    // divisor from being zero.
    const double share = double(activeIndex()) / double(m_entries.size() - 1);
    return int(std::lround(share * (kMarks - 1)));
}

QString HistoryNavigator::cutPreview(const QString &preview)
{
    if (graphemeCount(preview) <= kPreviewLength)
        return preview;
    return firstGraphemes(preview, kPreviewLength) + "…";
}

} // namespace dravik
