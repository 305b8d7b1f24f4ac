/*
 * Lays out, paints and runs a vertical list of items on a card, with an optional header widget
 * above them. The widget is larger than the card by the shadow on each side, and placement fits it
 * into the area it is given, cutting its height where needed; the list then scrolls. itemRect is
 * the one source of row positions for painting, hit testing and scrolling. Pointer and keys both
 * move m_current, and a choice from either goes through choose, which ends the entry with the
 * item's value.
 */
#include "ui/kit/menu.h"

#include "ui/kit/card.h"
#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace dravik {

namespace {

constexpr int kItemHeight = 38;
constexpr int kVerticalPadding = 6;
constexpr int kItemPadding = 14;
constexpr int kMinimumWidth = 168;
constexpr int kMaximumWidth = 320;
// A list of choices grows with its field up to this; under a field that spans a page it would be a wall of white.
constexpr int kWidestList = 480;
constexpr int kEdgeMargin = 8;
constexpr int kMenuShadow = 10;
constexpr int kTickSize = 18;
constexpr int kTextSlack = 12; // measuring mixed Chinese and Latin text comes out a little short

} // namespace

Menu::Menu(QList<MenuItem> items, QPoint globalPosition, QWidget *parent)
    : Entry(Kind::Menu, parent)
    , m_items(std::move(items))
    , m_globalPosition(globalPosition)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and the highlight wouldn't
    // follow the pointer.
    setMouseTracking(true);
    setFont(theme::font(theme::TextStyle::Body));
    setInitialFocus(this);
}

void Menu::setHeader(QWidget *header)
{
    // The menu owns its header, so the earlier one is deleted here; null just removes it.
    delete m_header;
    m_header = header;
    if (m_header) {
        m_header->setParent(this);
        // Setting a parent hides a widget, so it has to be shown again.
        m_header->show();
    }
    updateGeometry();
    // Called directly to place the header at once, as the menu's size may not change; the handler
    // ignores its event.
    resizeEvent(nullptr);
}

int Menu::headerHeight() const
{
    return m_header ? m_header->sizeHint().height() : 0;
}

// Rows start below the shadow, padding and header, and move up by the scroll. Unscrolled and
// without a header, item 2 starts at 10 + 6 + 2 * 38 = 92.
QRect Menu::itemRect(int index) const
{
    return {kMenuShadow, kMenuShadow + kVerticalPadding + headerHeight() + index * kItemHeight - m_scroll,
            width() - 2 * kMenuShadow, kItemHeight};
}

void Menu::resizeEvent(QResizeEvent *)
{
    if (m_header)
        m_header->setGeometry(kMenuShadow, kMenuShadow + kVerticalPadding - m_scroll, width() - 2 * kMenuShadow,
                              headerHeight());
}

void Menu::scrollBy(int pixels)
{
    const int content = static_cast<int>(m_items.size()) * kItemHeight + 2 * kVerticalPadding + headerHeight();
    const int room = height() - 2 * kMenuShadow;
    // The scroll stops where the content's end meets the card's: 20 items make 772 pixels, so a
    // card 400 high scrolls by at most 372. When everything fits, the limit is 0.
    m_scroll = std::clamp(m_scroll + pixels, 0, std::max(0, content - room));
    resizeEvent(nullptr);
    update();
}

// Scrolls just far enough to bring the current row inside the padding, and not at all when it is
// already there.
void Menu::showCurrent()
{
    if (m_current < 0)
        return;
    const QRect row = itemRect(m_current);
    const int top = kMenuShadow + kVerticalPadding;
    const int bottom = height() - kMenuShadow - kVerticalPadding;
    if (row.top() < top)
        scrollBy(row.top() - top);
    else if (row.bottom() > bottom)
        scrollBy(row.bottom() - bottom);
}

void Menu::wheelEvent(QWheelEvent *event)
{
    // One wheel notch is 120 units and moves the list by one row; turning down gives a negative
    // delta, hence the sign.
    scrollBy(-event->angleDelta().y() / 120 * kItemHeight);
    event->accept();
}

void Menu::setLeastWidth(int pixels)
{
    m_leastWidth = pixels;
    updateGeometry();
}

QSize Menu::sizeHint() const
{
    int widest = 0;
    bool anyIcon = false;
    bool anyChecked = false;
    for (const MenuItem &item : m_items) {
        widest = std::max(widest, fontMetrics().horizontalAdvance(item.text));
        anyIcon = anyIcon || !item.icon.isNull();
        anyChecked = anyChecked || item.checked;
    }
    // If one item has an icon or a tick, every row gives up that room, so the texts line up.
    // paintEvent lays out its rows by the same rule.
    const int iconRoom =
        (anyIcon ? theme::kIconSize + theme::kGapMedium : 0) + (anyChecked ? kTickSize + theme::kGap : 0);
    const int itemsWidth =
        std::max(widest + iconRoom + 2 * kItemPadding + kTextSlack, m_header ? m_header->sizeHint().width() : 0);
    // The least width is applied after the clamp, so it can pass the usual maximum: a field 400
    // wide gets a card of 400, one of 600 gets 480.
    const int width =
        std::max(std::clamp(itemsWidth, kMinimumWidth, kMaximumWidth), std::min(m_leastWidth, kWidestList));
    const int height = static_cast<int>(m_items.size()) * kItemHeight + 2 * kVerticalPadding + headerHeight();
    return {width + 2 * kMenuShadow, height + 2 * kMenuShadow};
}

QRect Menu::placement(const QRect &area) const
{
    const QSize size = sizeHint().boundedTo(area.size());
    const QPoint at = parentWidget() ? parentWidget()->mapFromGlobal(m_globalPosition) : m_globalPosition;
    // Moved back by the shadow, so that the card's corner rather than the widget's lies at the
    // point.
    QRect placed(at - QPoint(kMenuShadow, kMenuShadow), size);
    // Kept inside, flipping to the left of or above the point where it would run over the edge. A field's list
    // stays under its field and is only pushed back inside.
    if (placed.right() > area.right() - kEdgeMargin && m_leastWidth == 0)
        placed.moveRight(at.x() + kMenuShadow);
    if (placed.bottom() > area.bottom() - kEdgeMargin)
        placed.moveBottom(at.y() + kMenuShadow);
    // std::clamp needs its upper bound no lower than its lower one, which the inner max ensures
    // when the menu fills the area.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - size.width())));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    return placed;
}

void Menu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kMenuShadow, kMenuShadow, -kMenuShadow, -kMenuShadow);
    paintCard(painter, card, CardCorners::All);
    QPainterPath inside;
    inside.addRoundedRect(card, theme::kRadiusLarge, theme::kRadiusLarge);
    // Rows scrolled partly out are cut at the card's rounded edge instead of running over the
    // shadow.
    painter.setClipPath(inside);
    bool anyIcon = false;
    bool anyChecked = false;
    for (const MenuItem &item : m_items) {
        anyIcon = anyIcon || !item.icon.isNull();
        anyChecked = anyChecked || item.checked;
    }

    for (int index = 0; index < m_items.size(); ++index) {
        const MenuItem &item = m_items[index];
        const QRect row = itemRect(index);
        // The pointer can make a disabled item current, so enabled is checked again before
        // highlighting.
        if (index == m_current && item.enabled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme::kHover);
            painter.drawRoundedRect(QRectF(row).adjusted(6, 1, -6, -1), theme::kRadiusSmall, theme::kRadiusSmall);
        }
        const QColor color = !item.enabled ? theme::kDisabledText : item.destructive ? theme::kError : theme::kText;
        int x = row.left() + kItemPadding;
        if (anyIcon) {
            const QRectF glyph(x, row.center().y() - theme::kIconSize / 2.0 + 1, theme::kIconSize, theme::kIconSize);
            item.icon.paint(painter, glyph, item.destructive ? theme::kError : theme::kSecondaryText);
            x += theme::kIconSize + theme::kGapMedium;
        }
        const int tickRoom = anyChecked ? kTickSize + theme::kGap : 0;
        const QRect textRect(x, row.top(), row.right() - kItemPadding - tickRoom - x, row.height());
        if (item.checked) {
            const QRectF tick(row.right() - kItemPadding - kTickSize, row.center().y() - kTickSize / 2.0 + 1, kTickSize,
                              kTickSize);
            Icon("check").paint(painter, tick, theme::kPrimary);
        }
        painter.setPen(color);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(item.text, Qt::ElideRight, textRect.width(), Qt::TextSingleLine));
    }
}

void Menu::mouseMoveEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position().toPoint());
    if (index != m_current) {
        m_current = index;
        update();
    }
}

void Menu::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from passing to the parent. The item under the pointer at
    // release is what counts.
    event->accept();
}

void Menu::mouseReleaseEvent(QMouseEvent *event)
{
    choose(itemAt(event->position().toPoint()));
}

void Menu::leaveEvent(QEvent *)
{
    m_current = -1;
    update();
}

void Menu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        moveCurrent(1);
        return;
    case Qt::Key_Up:
        moveCurrent(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(m_current);
        return;
    default:
        Entry::keyPressEvent(event);
    }
}

bool Menu::focusNextPrevChild(bool next)
{
    // Tab walks the items; the focus stays in the menu.
    moveCurrent(next ? 1 : -1);
    return true;
}

int Menu::itemAt(QPoint position) const
{
    for (int index = 0; index < m_items.size(); ++index)
        if (itemRect(index).contains(position))
            return index;
    return -1;
}

// Steps past disabled items and wraps at both ends; adding count keeps the remainder from going
// negative, so up from item 0 of 4 gives (0 - 1 + 4) % 4 = 3. With nothing current, down starts at
// the first item and up at the last. The loop tries each item at most once, so it ends even if all
// are disabled, and an empty list never reaches the modulo.
void Menu::moveCurrent(int step)
{
    const auto count = static_cast<int>(m_items.size());
    for (int tried = 0; tried < count; ++tried) {
        m_current = m_current < 0 ? (step > 0 ? 0 : count - 1) : (m_current + step + count) % count;
        if (m_items[m_current].enabled)
            break;
    }
    showCurrent();
    update();
}

void Menu::choose(int index)
{
    // Covers the -1 of a release outside the rows or of Enter with nothing current; the menu then
    // stays open.
    if (index < 0 || index >= m_items.size() || !m_items[index].enabled)
        return;
    finish(m_items[index].value);
}

} // namespace dravik
