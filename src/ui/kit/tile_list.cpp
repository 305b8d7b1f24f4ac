/*
 * Draws and runs a list view of tiles whose content comes from model roles, with no widget per
 * row. The delegate measures and paints each row, asking the list for its settings and for the
 * current swipe. The list turns clicks, keys, long presses and context menus into signals that
 * carry the row's index. Mouse events pass through viewportEvent first, where swipe tracking may
 * take them before the base view sees them. A swipe that goes far enough starts a coroutine that
 * awaits the confirmation and then either puts the row back or reports it swiped away.
 */
#include "ui/kit/tile_list.h"

#include "ui/kit/badge.h"
#include "ui/kit/gestures.h"
#include "ui/kit/theme.h"
#include "ui/kit/toggles.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QWheelEvent>

namespace dravik {

namespace {

constexpr int kDenseHeight = 52;
constexpr int kPadding = 16;
constexpr int kGap = 12;
constexpr qreal kInset = 6;
constexpr int kSwipeIconSize = 22;
constexpr int kTextGap = 3;
constexpr int kCheckBoxSize = 18;
constexpr int kTagPadding = 5;
// Above and below the texts of a row of several lines.
constexpr int kLinesPadding = 12;

// The list is also the delegate's parent and so destroys it, which keeps the reference valid for
// the delegate's whole life.
class TileDelegate : public QStyledItemDelegate {
public:
    explicit TileDelegate(TileList &list)
        : QStyledItemDelegate(&list)
        , m_list(list)
    {
    }

    // The width is left at 0 because the view stretches its rows across the viewport. With several
    // subtitle lines allowed, the height grows with the lines the row really has: for a title 20
    // pixels high and captions of 16, three lines need 20 + 3 * 19 + 24 = 101, while one line
    // needs 63 and so keeps the standard 64.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int height = m_list.isDense() ? kDenseHeight : theme::kTileHeight;
        if (m_list.subtitleLines() <= 1)
            return {0, height};
        const auto shown = static_cast<int>(subtitleLines(index).size());
        const int lines = shown * (m_captionMetrics.height() + kTextGap);
        return {0, std::max(height, m_titleMetrics.height() + lines + 2 * kLinesPadding)};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view uses one painter for all its rows, so each row must leave it as it was.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRect row = option.rect;
        // The offset is negative while a row is pulled left, so its negation is the width
        // uncovered at the right. The band is painted at the row's resting place, and only the
        // content after it is shifted.
        if (m_list.swipedRow() == index && m_list.swipeOffset() != 0) {
            paintSwipeBand(*painter, row, -m_list.swipeOffset());
            row.translate(m_list.swipeOffset(), 0);
        }
        paintState(*painter, row, option, index, m_list.showsKeyboardFocus());
        paintContent(*painter, row, index);
        painter->restore();
    }

private:
    TileList &m_list;
    QFont m_titleFont = theme::font(theme::TextStyle::Title);
    QFont m_captionFont = theme::font(theme::TextStyle::Caption);
    // The metrics are built from the fonts, so the fonts must stay declared before them.
    QFontMetrics m_titleMetrics{m_titleFont};
    QFontMetrics m_captionMetrics{m_captionFont};

    // Only the part the row has left, so the row keeps the list's own background.
    void paintSwipeBand(QPainter &painter, const QRect &row, int uncovered) const
    {
        // QRect::right() is the last pixel inside, hence the + 1. For a row from 0 to 299 with 80
        // pixels uncovered, the band starts at 220 and ends at 299.
        const int width = std::min(uncovered, row.width());
        painter.fillRect(QRect(row.right() + 1 - width, row.top(), width, row.height()), theme::kError);
        // The icon waits until the band is wider than the icon and its margin, 22 + 24 = 46
        // pixels, so it is not painted over the row's content.
        if (width <= kSwipeIconSize + theme::kGapHuge)
            return;
        const QRectF glyph(row.right() - theme::kGapHuge - kSwipeIconSize, row.center().y() - kSwipeIconSize / 2.0,
                           kSwipeIconSize, kSwipeIconSize);
        m_list.swipeIcon().paint(painter, glyph, theme::kOnPrimary);
    }

    static void paintState(QPainter &painter, const QRect &row, const QStyleOptionViewItem &option,
                           const QModelIndex &index, bool keyboardFocus)
    {
        const QRectF area = QRectF(row).adjusted(kInset, 2, -kInset, -2);
        painter.setPen(Qt::NoPen);
        // The mark comes from the model, as the view's own selection is switched off.
        if (index.data(TileRole::Selected).toBool()) {
            painter.setBrush(theme::kPrimarySoft);
            painter.drawRoundedRect(area, theme::kRadius, theme::kRadius);
        }
        if (option.state & QStyle::State_MouseOver) {
            painter.setBrush((option.state & QStyle::State_Sunken) ? theme::kPressed : theme::kHover);
            painter.drawRoundedRect(area, theme::kRadius, theme::kRadius);
        }
        if (keyboardFocus && (option.state & QStyle::State_HasFocus))
            theme::paintFocusRing(painter, area, theme::kRadius);
    }

    // Works inwards from both ends: the check box and the leading part push left to the right, the
    // trailing part pulls right to the left, and the texts get what remains. With a check box and
    // a leading size of 40, a row starting at 0 has its box at 16, its leading part at 46 and its
    // texts at 98.
    void paintContent(QPainter &painter, const QRect &row, const QModelIndex &index) const
    {
        int left = row.left() + kPadding;
        // Validity decides whether there is a box at all, and the value whether it is ticked, so
        // false still draws an empty box.
        if (const QVariant checked = index.data(TileRole::Checked); checked.isValid()) {
            const QRectF box(left, row.center().y() - kCheckBoxSize / 2.0, kCheckBoxSize, kCheckBoxSize);
            paintCheckBox(painter, box, checked.toBool(), true);
            left += kCheckBoxSize + kGap;
        }
        const int side = m_list.leadingSize();
        const QRect leading(left, row.center().y() - side / 2 + 1, side, side);
        // A leading painter set on the list takes precedence over the row's decoration, and its
        // slot is reserved even if it paints nothing.
        if (m_list.leadingPainter()) {
            m_list.leadingPainter()(painter, leading, index);
            left = leading.right() + 1 + kGap;
        } else if (const QVariant decoration = index.data(Qt::DecorationRole); decoration.isValid()) {
            if (decoration.canConvert<QIcon>())
                decoration.value<QIcon>().paint(&painter, leading);
            else
                painter.drawPixmap(leading, decoration.value<QPixmap>());
            left = leading.right() + 1 + kGap;
        }

        int right = row.right() - kPadding;
        // This must come before the texts are measured, since it returns how far right they may
        // reach.
        right = paintTrailing(painter, QRect(QPoint(left, row.top()), QPoint(right, row.bottom())), index);
        painter.setPen(theme::kText);

        const QFont &titleFont = m_titleFont;
        const QFont &subtitleFont = m_captionFont;
        const QFontMetrics &titleMetrics = m_titleMetrics;
        const QFontMetrics &subtitleMetrics = m_captionMetrics;
        const QStringList subtitles = subtitleLines(index);
        // In a very narrow list the two ends can cross, and the width must not turn negative.
        const int width = std::max(0, right - left);
        const auto lineCount = static_cast<int>(subtitles.size());
        // Title and subtitle lines are centred as one block, so a row without a subtitle has its
        // title in the middle.
        const int height = titleMetrics.height() + lineCount * (kTextGap + subtitleMetrics.height());
        const int top = row.center().y() - height / 2;

        painter.setFont(titleFont);
        painter.setPen(theme::kText);
        paintTitle(painter, QRect(left, top, width, titleMetrics.height()), index);
        painter.setFont(subtitleFont);
        painter.setPen(theme::kSecondaryText);
        int lineTop = top + titleMetrics.height() + kTextGap;
        for (const QString &line : subtitles) {
            painter.drawText(QRect(left, lineTop, width, subtitleMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             subtitleMetrics.elidedText(line, Qt::ElideRight, width, Qt::TextSingleLine));
            lineTop += subtitleMetrics.height() + kTextGap;
        }
    }

    // Both sizeHint() and paintContent() split the subtitle here, so a row's height matches the
    // lines drawn in it. Lines beyond the list's limit are dropped; when the limit is one, the
    // text is kept whole and drawn as a single line.
    QStringList subtitleLines(const QModelIndex &index) const
    {
        const QString subtitle = index.data(TileRole::Subtitle).toString();
        if (subtitle.isEmpty())
            return {};
        if (m_list.subtitleLines() <= 1)
            return {subtitle};
        return subtitle.split('\n').mid(0, m_list.subtitleLines());
    }

    // The title, elided, and its tag after it where there is room.
    void paintTitle(QPainter &painter, const QRect &room, const QModelIndex &index) const
    {
        const QString tag = index.data(TileRole::Tag).toString();
        const int tagWidth = tag.isEmpty() ? 0 : m_captionMetrics.horizontalAdvance(tag) + 2 * kTagPadding;
        const int tagGap = kGap / 2;
        // The tag's room is set aside before the title is elided, so a long title cannot push it
        // out. In a room of 200 pixels, a tag text 30 wide makes a pill of 40, and with the gap of
        // 6 the title gets 154.
        const int titleRoom = std::max(0, room.width() - (tagWidth > 0 ? tagWidth + tagGap : 0));
        const QString title = m_titleMetrics.elidedText(index.data(TileRole::Title).toString(), Qt::ElideRight,
                                                        titleRoom, Qt::TextSingleLine);
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        if (tagWidth == 0 || tagWidth > room.width())
            return;
        // Measured after eliding, so the pill follows the title as drawn and sits close to a short
        // one.
        const int titleWidth = m_titleMetrics.horizontalAdvance(title);
        const QRectF pill(room.left() + titleWidth + tagGap, room.center().y() - m_captionMetrics.height() / 2.0,
                          tagWidth, m_captionMetrics.height());
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::kPrimarySoft);
        painter.drawRoundedRect(pill, theme::kRadiusSmall, theme::kRadiusSmall);
        painter.setFont(m_captionFont);
        painter.setPen(theme::kPrimary);
        painter.drawText(pill, Qt::AlignCenter | Qt::TextSingleLine, tag);
        painter.restore();
    }

    // Returns the right edge that is left for the texts.
    int paintTrailing(QPainter &painter, const QRect &room, const QModelIndex &index) const
    {
        const QFontMetrics &metrics = m_captionMetrics;
        painter.setFont(m_captionFont);
        painter.setPen(theme::kSecondaryText);

        // A row shows one kind of trailing part: an action hides a trailing text, and either hides
        // the meta and badge.
        if (const QString action = index.data(TileRole::TrailingAction).toString(); !action.isEmpty()) {
            // The same square as trailingActionRect(), here within the row as it is painted (it may be swiped).
            const int side = theme::kIconButtonSize;
            // The button reaches 4 pixels into the row's padding. In a row from 0 to 299, room
            // ends at 283, so the button starts at 252 and the texts must end by 240.
            const QRectF button(room.right() + 1 - side + theme::kGapSmall, room.center().y() - side / 2.0, side, side);
            const qreal glyph = theme::kIconSize;
            Icon(action).paint(painter, QRectF(button.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                               theme::kSecondaryText);
            return static_cast<int>(button.left()) - kGap;
        }
        if (const QString trailing = index.data(TileRole::Trailing).toString(); !trailing.isEmpty()) {
            const int width = metrics.horizontalAdvance(trailing);
            painter.drawText(QRect(room.right() - width, room.top(), width, room.height()),
                             Qt::AlignVCenter | Qt::TextSingleLine, trailing);
            return room.right() - width - kGap;
        }
        const QString meta = index.data(TileRole::Meta).toString();
        const int count = index.data(TileRole::Badge).toInt();
        if (meta.isEmpty() && count <= 0)
            return room.right();
        const QSizeF badge = badgeSize(count);
        const int metaWidth = metrics.horizontalAdvance(meta);
        // Meta and badge are both set against the right edge, and the wider one decides how much
        // the texts lose.
        const int width = std::max(metaWidth, static_cast<int>(badge.width()));
        const int height = metrics.height() + theme::kGapSmall + static_cast<int>(badge.height());
        const int top = room.center().y() - height / 2;
        painter.drawText(QRect(room.right() - metaWidth, top, metaWidth, metrics.height()),
                         Qt::AlignVCenter | Qt::TextSingleLine, meta);
        const QPointF badgeCentre(room.right() + 1 - badge.width() / 2,
                                  top + metrics.height() + theme::kGapSmall + badge.height() / 2);
        paintBadge(painter, badgeCentre, count);
        return room.right() - width - kGap;
    }
};

} // namespace

TileList::TileList(QWidget *parent)
    : QListView(parent)
{
    // Made here, not above: the viewport tells the list of its new child at once, and the members must be ready.
    m_longPress = new LongPress(*viewport());
    setItemDelegate(new TileDelegate(*this));
    setFrameShape(QFrame::NoFrame);
    // The view may then measure one row and use its size for all, which is right only while rows
    // share one height.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows fit the viewport's width and elide their texts, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    // With neither the list nor its viewport filling a background, whatever lies behind shows
    // between the rows.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(theme::kTileHeight / 2);

    // Where the press began decides between the action button and the row. A row without an action
    // has an empty rectangle, which contains no point, so its clicks always choose the row.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (m_swiping || m_asking)
            return;
        const QRect action = trailingActionRect(index);
        if (action.contains(m_lastPress)) {
            emit actionRequested(index, viewport()->mapToGlobal(action.bottomLeft()));
            return;
        }
        emit chosen(index);
    });
    connect(m_longPress, &LongPress::pressed, this, [this](QPoint globalPosition) {
        // The row is looked up in viewport coordinates. A long press below the last row finds no
        // index and is dropped.
        const QModelIndex index = indexAt(viewport()->mapFromGlobal(globalPosition));
        if (index.isValid())
            emit longPressed(index);
    });
}

void TileList::setLeadingSize(int pixels)
{
    m_leadingSize = pixels;
    // A repaint is enough, because the leading size plays no part in the row's height.
    viewport()->update();
}

void TileList::setLeadingPainter(LeadingPainter painter)
{
    m_leadingPainter = std::move(painter);
    viewport()->update();
}

void TileList::setDense(bool dense)
{
    m_dense = dense;
    // The row height changes, so the rows must be laid out again, not just repainted.
    scheduleDelayedItemsLayout();
}

void TileList::setSubtitleLines(int lines)
{
    m_subtitleLines = std::max(1, lines);
    // Rows of several lines are as tall as their own lines need.
    setUniformItemSizes(m_subtitleLines == 1);
    scheduleDelayedItemsLayout();
}

// The confirmation is also the switch for swiping: while it is empty, no swipe is tracked.
void TileList::setSwipeAction(const Icon &icon, SwipeConfirmation confirmation)
{
    m_swipeIcon = icon;
    m_swipeConfirmation = std::move(confirmation);
}

void TileList::setMaximumContentWidth(int width)
{
    m_maximumContentWidth = width;
    centreContent();
}

void TileList::resizeEvent(QResizeEvent *event)
{
    centreContent();
    QListView::resizeEvent(event);
}

bool TileList::event(QEvent *event)
{
    // The scroll area leaves wheel turns to its viewport, so the margins beside centred rows would not scroll.
    if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!viewport()->geometry().contains(wheel->position().toPoint())) {
            wheelEvent(wheel);
            return wheel->isAccepted();
        }
    }
    return QListView::event(event);
}

// Splits the width beyond the maximum evenly: a list 1000 wide with a maximum of 600 gets margins
// of 200, and a narrower list gets none. Setting margins resizes the viewport, which leads back
// here through resizeEvent(), so unchanged margins are left alone to end that loop.
void TileList::centreContent()
{
    const int side = std::max(0, (width() - m_maximumContentWidth) / 2);
    if (viewportMargins() != QMargins(side, 0, side, 0))
        setViewportMargins(side, 0, side, 0);
}

void TileList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Any key shows the focus ring, even after the list was focused by mouse; the next press hides
    // it again.
    m_keyboardFocus = true;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && currentIndex().isValid()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            emit chosen(currentIndex());
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void TileList::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QListView::focusInEvent(event);
}

// The button's place in viewport coordinates with the row at rest, used for clicks and tooltips.
// It must match the square drawn in paintTrailing(), or the visible button and the clickable one
// drift apart.
QRect TileList::trailingActionRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.data(TileRole::TrailingAction).toString().isEmpty())
        return {};
    const QRect row = visualRect(index);
    const int side = theme::kIconButtonSize;
    return {row.right() - kPadding + 1 - side + theme::kGapSmall, row.center().y() - side / 2, side, side};
}

void TileList::mousePressEvent(QMouseEvent *event)
{
    m_keyboardFocus = false;
    m_lastPress = event->position().toPoint();
    QListView::mousePressEvent(event);
}

void TileList::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened from the keyboard belongs to the current row, wherever the pointer happens to
    // be.
    const QModelIndex index = event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (index.isValid())
        emit menuRequested(index, event->globalPos());
}

bool TileList::viewportEvent(QEvent *event)
{
    // Swipes come first: an event taken here never reaches the base view, so a finished swipe does
    // not end as a click.
    if (m_swipeConfirmation && trackSwipe(event))
        return true;
    if (event->type() == QEvent::ToolTip) {
        showActionTip(static_cast<QHelpEvent *>(event));
        // Taken even when no tip is shown, so the base view cannot show the row's tooltip away
        // from its button.
        return true;
    }
    return QListView::viewportEvent(event);
}

// A row's tooltip belongs to its trailing action button and shows only over it.
void TileList::showActionTip(const QHelpEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    const QString tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty() || !trailingActionRect(index).contains(event->pos())) {
        QToolTip::hideText();
        return;
    }
    theme::showToolTip(event->globalPos(), tip, viewport());
}

// Returns true for events the view must not see. A press is noted but passed on, as it may still
// become a click; from the move that starts a swipe until the release, events are kept.
bool TileList::trackSwipe(QEvent *event)
{
    // While the confirmation is pending, presses, moves and releases are swallowed, so no second
    // swipe or click can start.
    if (m_asking)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
               event->type() == QEvent::MouseMove;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A row still drawn as swiped is put back before a new press is followed.
        if (m_swipedRow.isValid())
            setSwipe({}, 0);
        m_swiping = false;
        m_pressedAt = mouse->position().toPoint();
        // Other buttons leave the row invalid, which makes the moves that follow pass straight
        // through.
        m_pressedRow = mouse->button() == Qt::LeftButton ? indexAt(m_pressedAt) : QModelIndex();
        return false;
    }
    case QEvent::MouseMove: {
        if (!m_pressedRow.isValid())
            return false;
        const QPoint moved = static_cast<QMouseEvent *>(event)->position().toPoint() - m_pressedAt;
        // A swipe starts only when the pointer has gone far enough left and further across than up
        // or down. Once started, it goes on whatever the direction.
        if (!m_swiping && moved.x() < -SwipeAway::kStartPixels && std::abs(moved.x()) > std::abs(moved.y()))
            m_swiping = true;
        // Pulling back to the right stops at the resting place.
        if (m_swiping)
            setSwipe(m_pressedRow, std::min(0, moved.x()));
        return m_swiping;
    }
    case QEvent::MouseButtonRelease: {
        // The pressed row is cleared on every release. The persistent index follows its row if the
        // model changes during the drag, and turns invalid if the row is removed.
        const QPersistentModelIndex row = std::exchange(m_pressedRow, {});
        if (!m_swiping)
            return false;
        if (-m_swipeOffset >= viewport()->width() * SwipeAway::kThreshold && row.isValid()) {
            askSwipe(row);
        } else {
            setSwipe({}, 0);
        }
        m_swiping = false;
        return true;
    }
    default:
        return false;
    }
}

void TileList::setSwipe(const QPersistentModelIndex &row, int offset)
{
    m_swipedRow = row;
    m_swipeOffset = offset;
    viewport()->update();
}

// The index is taken by value, so the coroutine keeps its own copy across the wait.
Task<> TileList::askSwipe(QPersistentModelIndex row)
{
    m_asking = true;
    // The row moves out by the full width, leaving the band in its place while the question is
    // open.
    setSwipe(row, -viewport()->width());
    bool confirmed = false;
    try {
        confirmed = co_await m_swipeConfirmation(row);
    } catch (const std::exception &) {
        // A confirmation that fails counts as a refusal, so the row comes back.
        confirmed = false;
    }
    m_asking = false;
    // The row may have been removed from the model during the wait, and then there is nothing left
    // to report.
    if (!confirmed || !row.isValid()) {
        setSwipe({}, 0);
        co_return;
    }
    // The row stays swiped out until the model lets it go.
    emit swipedAway(row);
}

} // namespace dravik
