/*
 * Keeps one widget per message id in a hash, the reading order in a list and, parallel to it, each
 * row's top measured from the start of the content. A change of rows takes the reading position
 * first, reuses old widgets through a pool, then has relayout() measure, set the scroll bar and
 * pass on to placeRows(), which moves and shows the widgets. Scrolling by the user goes straight
 * to placeRows() and then decides anew whether the end is followed. The tops must match the order
 * whenever anchor() runs, so it is called before rows are swapped.
 */
#include "ui/chat/message_list.h"

#include "core/state/app_state.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/theme.h"
#include "ui/markdown/selectable_text.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace dravik {

namespace {

// Kept free above the first row and below the last, so the first top is 8, not 0.
constexpr int kListPadding = 8;

} // namespace

MessageList::MessageList(AppState &state, QString conversationId, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
{
    // Made before any row, since rowFor() hands each new row a reference to it.
    m_avatars = new AvatarPainter(m_state, *viewport());
    setObjectName("message-list");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(theme::kGapHuge);
}

void MessageList::setRows(QList<MessageRowData> rows)
{
    // Taken while order and tops still describe the old rows; once m_order is cleared there is no
    // position left to read.
    const auto kept = anchor();
    QHash<QString, MessageRow *> previous = std::move(m_rows);
    m_rows.clear();
    m_order.clear();
    for (auto &data : rows)
        m_order.append(rowFor(previous, std::move(data)));
    // rowFor() took the reused widgets out of the pool, so what remains belongs to messages no
    // longer listed.
    qDeleteAll(previous);
    rowsChanged(kept);
}

void MessageList::changeRows(int dropped, int kept, QList<MessageRowData> replaced, QList<MessageRowData> tail)
{
    const auto position = anchor();
    // With 10 rows, dropped 2 and kept 5, indexes 0 to 1 and 7 to 9 are taken out and 2 to 6 stay.
    // Counts beyond the list shrink to fit: dropped 12 becomes 10, which leaves 0 for kept.
    dropped = std::clamp(dropped, 0, int(m_order.size()));
    kept = std::clamp(kept, 0, int(m_order.size()) - dropped);
    QHash<QString, MessageRow *> gone;
    const auto takeOut = [&](qsizetype from, qsizetype to) {
        for (qsizetype index = from; index < to; ++index) {
            MessageRow *row = m_order[index];
            m_rows.remove(row->messageId());
            gone.insert(row->messageId(), row);
        }
    };
    takeOut(0, dropped);
    takeOut(dropped + kept, m_order.size());
    // The end is cut before the start, because removing the first rows would shift the index where
    // the end begins.
    m_order.remove(dropped + kept, m_order.size() - dropped - kept);
    m_order.remove(0, dropped);
    // Runs before the tail is added, so it reaches kept rows only; data for an id that is not
    // among them is ignored.
    for (auto &data : replaced) {
        if (MessageRow *row = m_rows.value(data.message.id()))
            row->setData(std::move(data));
    }
    for (auto &data : tail)
        m_order.append(rowFor(gone, std::move(data)));
    qDeleteAll(gone);
    rowsChanged(position);
}

// Taking a reused row out of the pool is what saves it: both callers delete whatever is left
// there.
MessageRow *MessageList::rowFor(QHash<QString, MessageRow *> &pool, MessageRowData data)
{
    const QString id = data.message.id();
    MessageRow *row = pool.take(id);
    if (row) {
        row->setData(std::move(data));
    } else {
        row = new MessageRow(m_state, *m_avatars, std::move(data), m_conversationId, viewport());
        row->setTrailingRoom(m_trailingRoom);
        row->installEventFilter(this);
        // The handlers ask the row for its id when the signal comes, rather than holding the id it
        // was made with.
        connect(row, &MessageRow::retryPressed, this, [this, row] { emit retryPressed(row->messageId()); });
        connect(row, &MessageRow::optionsRequested, this, [this, row](QPoint position, bool atPointer) {
            emit optionsRequested(row->messageId(), position, atPointer);
        });
        connect(row, &MessageRow::selectionToggled, this, [this, row] { emit selectionToggled(row->messageId()); });
        // Stays hidden until placeRows() has given it a geometry, so it never shows at a default
        // place.
        row->hide();
    }
    row->setHighlighted(id == m_highlighted);
    m_rows.insert(id, row);
    return row;
}

void MessageList::rowsChanged(std::optional<Anchor> kept)
{
    m_anchor = kept;
    relayout();
    // While messages are picked to be forwarded, a press ticks them, and no text stays selected.
    if (!m_order.isEmpty() && m_order.first()->data().selecting)
        clearSelection();
    else
        markSelection();
}

std::optional<MessageList::Anchor> MessageList::anchor() const
{
    const int index = firstVisibleRow();
    if (index < 0)
        return std::nullopt;
    // A row with its top at 108 and the bar at 130 gives an offset of 22; if rows above grow by
    // 40, the top becomes 148 and relayout() scrolls to 170. At the very start the offset is -8,
    // which preserves the padding.
    return Anchor{m_order[index]->messageId(), verticalScrollBar()->value() - m_tops[index]};
}

int MessageList::firstVisibleRow() const
{
    const int top = verticalScrollBar()->value();
    for (int index = 0; index < m_order.size(); ++index) {
        // With the bar at 100, a row ending at 101 is passed over and one ending at 102 counts.
        if (m_tops[index] + m_order[index]->heightAt(viewport()->width()) > top + 1)
            return index;
    }
    return -1;
}

std::optional<int> MessageList::rowTop(const QString &messageId) const
{
    // An unknown id yields a null pointer, which m_order doesn't hold, so the index is -1.
    const int index = m_order.indexOf(m_rows.value(messageId));
    if (index < 0)
        return std::nullopt;
    return m_tops[index];
}

int MessageList::contentHeight() const
{
    if (m_order.isEmpty())
        return 0;
    return m_tops.last() + m_order.last()->heightAt(viewport()->width()) + kListPadding;
}

// Two rows of 100 and 50 get the tops 8 and 108 and a content height of 166; in a viewport of 120
// the bar then runs from 0 to 46. The position is restored only after the new range is set, since
// the bar clamps its value to the range.
void MessageList::relayout()
{
    m_relayoutQueued = false;
    const int width = viewport()->width();
    m_tops.clear();
    int top = kListPadding;
    for (MessageRow *row : m_order) {
        m_tops.append(top);
        top += row->heightAt(width);
    }
    const int maximum = std::max(0, contentHeight() - viewport()->height());
    // Both the range and the value can call scrollContentsBy(), which must not take these moves
    // for the user's and overwrite the anchor or the following state.
    m_programmatic = true;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, maximum);
    if (m_following) {
        verticalScrollBar()->setValue(maximum);
    } else if (m_anchor) {
        if (const auto anchorTop = rowTop(m_anchor->id))
            verticalScrollBar()->setValue(*anchorTop + m_anchor->offset);
    }
    m_programmatic = false;
    placeRows();
}

void MessageList::placeRows()
{
    const int width = viewport()->width();
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int ahead = height * kAheadViewports;
    bool showLater = false;
    for (int index = 0; index < m_order.size(); ++index) {
        MessageRow *row = m_order[index];
        const int rowHeight = row->heightAt(width);
        const int top = m_tops[index] - offset;
        const bool meets = (top + rowHeight > 0 && top < height) || row == m_dragRow;
        // A row just beyond the viewport that is shown stays so; one that is not is shown in an idle turn.
        const bool near = top + rowHeight > -ahead && top < height + ahead;
        // In the idle turn m_showingAhead makes each near row count as shown, so showLater stays
        // false and that turn doesn't queue another.
        const bool shown = meets || (near && (m_showingAhead || row->isVisible()));
        showLater = showLater || (near && !shown);
        // Placed before it is made visible, so a row doesn't flash at its old place. Rows out of
        // reach keep a stale geometry until they are shown.
        if (shown)
            row->setGeometry(0, top, width, rowHeight);
        row->setVisible(shown);
    }
    if (showLater)
        queueShowAhead();
}

void MessageList::queueShowAhead()
{
    if (m_aheadQueued)
        return;
    m_aheadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_aheadQueued = false;
            m_showingAhead = true;
            placeRows();
            m_showingAhead = false;
        },
        Qt::QueuedConnection);
}

// Several rows changing size in one turn share a single relayout, and the first of them fixes the
// anchor.
void MessageList::queueRelayout()
{
    if (m_relayoutQueued)
        return;
    m_relayoutQueued = true;
    // The position to keep is the one before the rows changed size.
    if (!m_following)
        m_anchor = anchor();
    QMetaObject::invokeMethod(this, &MessageList::relayout, Qt::QueuedConnection);
}

void MessageList::scrollToEnd()
{
    setFollowing(true);
    relayout();
}

void MessageList::keepPosition()
{
    m_anchor = anchor();
    setFollowing(false);
}

void MessageList::scrollToRow(const QString &messageId)
{
    if (!m_rows.contains(messageId))
        return;
    // Following has to end first, or relayout() would go to the end and ignore the anchor. Offset
    // 0 puts the row's top at the viewport's top, as far as the bar's range allows.
    setFollowing(false);
    m_anchor = Anchor{messageId, 0};
    relayout();
}

void MessageList::setHighlighted(const QString &messageId)
{
    m_highlighted = messageId;
    for (MessageRow *row : m_order)
        row->setHighlighted(row->messageId() == messageId);
}

void MessageList::setTrailingRoom(int pixels)
{
    if (pixels == m_trailingRoom)
        return;
    m_trailingRoom = pixels;
    // Read before the rows get the new room, which can change their heights while m_tops still
    // holds the old ones.
    if (!m_following)
        m_anchor = anchor();
    for (MessageRow *row : m_order)
        row->setTrailingRoom(pixels);
    relayout();
}

void MessageList::setFollowing(bool following)
{
    if (following == m_following)
        return;
    m_following = following;
    emit followingChanged(following);
}

void MessageList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!m_following)
        m_anchor = anchor();
    relayout();
}

void MessageList::scrollContentsBy(int, int)
{
    placeRows();
    if (m_programmatic)
        return;
    const auto *bar = verticalScrollBar();
    // With a maximum of 1000, a value of 952 follows and 951 does not. A list that fits its
    // viewport has a maximum of 0 and so follows.
    setFollowing(bar->maximum() - bar->value() <= kFollowDistance);
    m_anchor = anchor();
    emit scrolled();
}

bool MessageList::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll bars are watched by the scroll area too.
    auto *row = qobject_cast<MessageRow *>(watched);
    if (!row)
        return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::LayoutRequest:
        if (m_rows.contains(row->messageId()))
            queueRelayout();
        break;
    // The presses that a row's parts leave alone come by the row on their way to the list.
    case QEvent::MouseButtonPress:
        return pressRow(*row, *static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragRow)
            break;
        // The button went up without a release reaching this filter, so the drag ends here instead
        // of going on with no button held.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            endDrag();
            break;
        }
        dragTo(row->mapTo(viewport(), mouse->position().toPoint()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragRow)
            break;
        endDrag();
        return true;
    default:
        break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool MessageList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), theme::kChatBackground);
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace dravik
