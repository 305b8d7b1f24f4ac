// The message list's selection of text across rows: pressing on a message's text, dragging, scrolling at the edges,
// and copying.
#include "core/state/app_state.h"
#include "platform/clipboard.h"
#include "ui/chat/message_list.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/menu.h"
#include "ui/markdown/selectable_text.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <limits>

namespace dravik {

namespace {

// While a drag is held beyond the top or the bottom, the list scrolls a step each interval: the farther out, the
// larger the step, up to the most.
constexpr Duration kEdgeScrollInterval = 16ms;
// One pixel of step for each pixel outside: in a viewport 600 high, a pointer at y 600 scrolls by
// 1, at 620 by 21 and at 650 by 48 instead of 51.
constexpr int kEdgeScrollMostPixels = 48;

const QString kCopyValue = "copy";
const QString kSelectAllValue = "select-all";

} // namespace

// Finds the first top beyond contentY and steps back one. With tops 8 and 108, y 50 gives row 0
// and y 150 row 1; y 3, in the padding, is clamped to row 0, and anything below the last row gives
// the last. Needs at least one row, as the clamp has no valid range otherwise.
int MessageList::rowIndexAt(int contentY) const
{
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), contentY);
    return std::clamp(int(after - m_tops.begin()) - 1, 0, int(m_order.size()) - 1);
}

// Takes viewport coordinates: the scroll value is added only to find the row, while the text
// widget maps the point itself.
MessageList::TextPoint MessageList::textPointAt(QPoint point) const
{
    MessageRow *row = m_order[rowIndexAt(point.y() + verticalScrollBar()->value())];
    SelectableText *text = row->selectableText();
    if (!text)
        return {row->messageId(), 0};
    return {row->messageId(), text->positionAt(text->textWidget().mapFrom(viewport(), point))};
}

// True means the press began a selection and goes no further; false lets it travel on. A press off
// the row's text clears the selection, but another button, or a row being picked, leaves it alone.
bool MessageList::pressRow(MessageRow &row, QMouseEvent &event)
{
    if (event.button() != Qt::LeftButton || row.data().selecting)
        return false;
    SelectableText *text = row.selectableText();
    const QPoint point = row.mapTo(viewport(), event.position().toPoint());
    if (!text || !text->textWidget().rect().contains(text->textWidget().mapFrom(viewport(), point))) {
        clearSelection();
        return false;
    }
    const TextPoint pressed{row.messageId(), text->positionAt(text->textWidget().mapFrom(viewport(), point))};
    // Both ends start at the same place, so nothing is marked until dragTo() moves the second one.
    m_selectionStart = pressed;
    m_selectionEnd = pressed;
    m_dragRow = &row;
    m_dragPoint = point;
    // Copy and select-all arrive through keyPressEvent(), which needs the list to have the focus.
    setFocus(Qt::MouseFocusReason);
    markSelection();
    event.accept();
    return true;
}

void MessageList::dragTo(QPoint point)
{
    m_dragPoint = point;
    const bool beyond = point.y() < 0 || point.y() >= viewport()->height();
    // Started only when idle; starting it again on each mouse move would keep putting off the next
    // step.
    if (beyond && !m_edgeScroll.isActive())
        m_edgeScroll.startRepeating(kEdgeScrollInterval, [this] { scrollWhileDragging(); });
    else if (!beyond)
        m_edgeScroll.stop();
    // Held inside the viewport, so the selection ends in a row at the edge and grows only as
    // scrolling brings more rows in.
    const QPoint inside(point.x(), std::clamp(point.y(), 0, std::max(0, viewport()->height() - 1)));
    m_selectionEnd = textPointAt(inside);
    markSelection();
}

void MessageList::scrollWhileDragging()
{
    const int height = viewport()->height();
    const int beyond = m_dragPoint.y() < 0 ? m_dragPoint.y() : m_dragPoint.y() - height + 1;
    if (!m_dragRow || beyond == 0) {
        m_edgeScroll.stop();
        return;
    }
    const int step = std::clamp(beyond, -kEdgeScrollMostPixels, kEdgeScrollMostPixels);
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(bar->value() + step);
    // The content moved under a resting pointer, so the same point now lies over other text.
    dragTo(m_dragPoint);
}

void MessageList::endDrag()
{
    m_edgeScroll.stop();
    if (!m_dragRow)
        return;
    // Cleared before placing, since placeRows() keeps the drag row shown; now it can be hidden if
    // it was scrolled out of view. The selection itself stays.
    m_dragRow = nullptr;
    placeRows();
}

void MessageList::selectAll()
{
    if (m_order.isEmpty())
        return;
    m_selectionStart = TextPoint{m_order.first()->messageId(), 0};
    // The largest int stands for the end of the text; markSelection() cuts it to the real length.
    m_selectionEnd = TextPoint{m_order.last()->messageId(), std::numeric_limits<int>::max()};
    markSelection();
}

void MessageList::clearSelection()
{
    m_selectionStart.reset();
    m_selectionEnd.reset();
    markSelection();
}

void MessageList::setOptionsOpen(bool open)
{
    m_optionsOpen = open;
    if (open)
        endDrag();
}

std::pair<int, int> MessageList::selectedRows() const
{
    // The last index lies below the first, so loops that start from max(first, 0) run no round.
    if (!m_selectionStart || !m_selectionEnd)
        return {-1, -2};
    const int startIndex = m_order.indexOf(m_rows.value(m_selectionStart->id));
    const int endIndex = m_order.indexOf(m_rows.value(m_selectionEnd->id));
    if (startIndex < 0 || endIndex < 0)
        return {-1, -2};
    // Dragging upward puts the end above the start, hence the sorting.
    return std::minmax(startIndex, endIndex);
}

void MessageList::markSelection()
{
    const auto [first, last] = selectedRows();
    if (first < 0) {
        // A message the selection began or ended in is gone.
        m_selectionStart.reset();
        m_selectionEnd.reset();
    }
    // Sorted copies, by row and then position; the members keep their order, so the pressed point
    // stays fixed while a drag crosses it. Pressing at row 3, position 10 and dragging to row 1,
    // position 4 marks row 1 from 4 on, row 2 whole and row 3 up to 10.
    auto lower = m_selectionStart.value_or(TextPoint{});
    auto upper = m_selectionEnd.value_or(TextPoint{});
    if (std::pair(m_order.indexOf(m_rows.value(upper.id)), upper.position) <
        std::pair(m_order.indexOf(m_rows.value(lower.id)), lower.position))
        std::swap(lower, upper);
    QSet<QString> marked;
    for (int index = std::max(first, 0); index <= last; ++index) {
        SelectableText *text = m_order[index]->selectableText();
        if (!text)
            continue;
        // A text may have become shorter since its position was taken, so both ends are cut to its
        // current length.
        const int start = index == first ? std::min(lower.position, text->endPosition()) : 0;
        const int stop = index == last ? std::min(upper.position, text->endPosition()) : text->endPosition();
        text->setMarked(start, stop);
        marked.insert(m_order[index]->messageId());
    }
    // Rows marked last time but not now are unmarked. They are looked up by id because a row may
    // have been deleted, or have lost its text, in between.
    for (const QString &id : std::as_const(m_markedRows)) {
        if (marked.contains(id))
            continue;
        if (MessageRow *row = m_rows.value(id); row && row->selectableText())
            row->selectableText()->setMarked(0, 0);
    }
    m_markedRows = std::move(marked);
    emit selectionChanged();
}

QString MessageList::selectedText() const
{
    const auto [first, last] = selectedRows();
    QStringList parts;
    for (int index = std::max(first, 0); index <= last; ++index) {
        const SelectableText *text = m_order[index]->selectableText();
        if (!text)
            continue;
        const auto [from, to] = text->marked();
        // Empty parts are left out, so a row with nothing marked adds no blank line.
        if (const QString part = text->textBetween(from, to); !part.isEmpty())
            parts.append(part);
    }
    return parts.join('\n');
}

void MessageList::copySelection()
{
    // Without selected text the clipboard keeps what it holds.
    const QString selected = selectedText();
    if (selected.isEmpty())
        return;
    if (const auto &clipboard = m_state.platform().clipboard)
        clipboard->setText(selected);
}

void MessageList::mousePressEvent(QMouseEvent *event)
{
    // A press beside every message's text lets go of the selection.
    if (event->button() == Qt::LeftButton)
        clearSelection();
    QAbstractScrollArea::mousePressEvent(event);
}

void MessageList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MessageList::contextMenuEvent(QContextMenuEvent *event)
{
    // Like the platform's selection toolbar, the menu is there for a selection only.
    event->accept();
    if (!m_optionsOpen && !selectedText().isEmpty())
        openSelectionMenu(event->globalPos());
}

Task<> MessageList::openSelectionMenu(QPoint globalPosition)
{
    const auto chosen = co_await openMenu(
        *this, globalPosition, {{.value = kCopyValue, .text = "复制"}, {.value = kSelectAllValue, .text = "全选"}});
    // The selection is read only after the menu has closed, so the copy reflects what is marked
    // then. A result that is neither value changes nothing.
    if (chosen == kCopyValue)
        copySelection();
    else if (chosen == kSelectAllValue)
        selectAll();
}

} // namespace dravik
