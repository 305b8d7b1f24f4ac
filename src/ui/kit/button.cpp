/*
 * Paints two kinds of button by hand: a labelled one with an optional icon and a busy state, and a
 * round one with just a glyph and an optional badge. Event handlers record hover and the way focus
 * arrived, and the paint methods choose colours and rings from those fields. In Button, being busy
 * also means being disabled, so the colour methods and changeEvent() look at m_busy to tell a busy
 * button from one that was switched off.
 */
#include "ui/kit/button.h"

#include "ui/kit/badge.h"

#include <QKeyEvent>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kHorizontalPadding = 18;
constexpr int kDenseHorizontalPadding = 12;
constexpr int kMinimumWidth = 72;
constexpr int kSpinnerSize = 18;
constexpr int kIconGap = 6;
constexpr int kIconButtonGlyph = 22;

// Decides whether a focus ring is shown: focus that came by a click or by the window becoming
// active again gets none.
bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool pressesButton(const QKeyEvent &event)
{
    // Enter on the number pad carries KeypadModifier, which must not count as a modifier. With
    // Ctrl or Shift held the key is no press and goes on to the base class.
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

// Leaves the painter with no pen and with `color` as its brush, so whatever draws an outline or
// text next must set its own.
void paintLayer(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

} // namespace

Button::Button(const QString &label, Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Set on the widget, because sizeHint() and paintEvent() both measure the label through
    // fontMetrics().
    setFont(theme::font(theme::TextStyle::BodyStrong));
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setLabel(label);
}

void Button::setLabel(const QString &label)
{
    // Kept apart from QAbstractButton's text, which would turn "&" into a shortcut.
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void Button::setKind(Kind kind)
{
    m_kind = kind;
    update();
}

void Button::setLeadingIcon(const Icon &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void Button::setDense(bool dense)
{
    m_dense = dense;
    updateGeometry();
}

void Button::setBusy(bool busy)
{
    // A second setBusy(true) must stop here, or it would store the disabled state made by the
    // first as the one to return to.
    if (busy == m_busy)
        return;
    if (busy)
        m_enabledBeforeBusy = isEnabled();
    // Set before setEnabled(), which calls changeEvent() at once: with m_busy still false, that
    // would overwrite m_enabledBeforeBusy with false and the button would stay disabled after the
    // work. As it is, an enabled button stores true, is disabled while busy, and gets true back.
    m_busy = busy;
    setEnabled(busy ? false : m_enabledBeforeBusy);
    m_spinner.setRunning(busy);
    update();
}

QSize Button::sizeHint() const
{
    const int padding = m_dense ? kDenseHorizontalPadding : kHorizontalPadding;
    int width = fontMetrics().horizontalAdvance(m_label) + 2 * padding;
    if (!m_icon.isNull())
        width += theme::kIconSize + kIconGap;
    const int height = m_dense ? theme::kDenseControlHeight : theme::kControlHeight;
    // A label 30 wide without an icon needs 30 + 2 * 18 = 66 and is raised to 72; one 60 wide gets
    // 96.
    return {std::max(width, kMinimumWidth), height};
}

QSize Button::minimumSizeHint() const
{
    // The full size is also the minimum, so layouts don't squeeze the label; paintEvent() elides
    // it if the button ends up narrower anyway.
    return sizeHint();
}

QColor Button::fill() const
{
    // A busy button is disabled but keeps the colour of its kind; only one that is really switched
    // off turns grey.
    const bool enabled = isEnabled() || m_busy;
    switch (m_kind) {
    case Kind::Primary:
        if (!enabled)
            return theme::kDisabledFill;
        return isDown() ? theme::kPrimaryPressed : m_hovered ? theme::kPrimaryHover : theme::kPrimary;
    case Kind::Danger:
        if (!enabled)
            return theme::kDisabledFill;
        return isDown() ? theme::kError.darker(120) : m_hovered ? theme::kError.darker(110) : theme::kError;
    case Kind::Secondary:
        return theme::kSurface;
    case Kind::Text:
        return Qt::transparent;
    }
    return Qt::transparent;
}

QColor Button::foreground() const
{
    // Tested before isEnabled(), which is false while busy and would give the spinner the disabled
    // colour.
    if (m_busy)
        return (m_kind == Kind::Primary || m_kind == Kind::Danger) ? theme::kOnPrimary : theme::kPrimary;
    if (!isEnabled())
        return theme::kDisabledText;
    switch (m_kind) {
    case Kind::Primary:
    case Kind::Danger:
        return theme::kOnPrimary;
    case Kind::Secondary:
        return theme::kText;
    case Kind::Text:
        return theme::kPrimary;
    }
    return theme::kText;
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the focus ring, which is painted around the whole widget.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = theme::kRadius;

    paintLayer(painter, area, radius, fill());
    if (m_kind == Kind::Secondary) {
        painter.setPen(QPen(isEnabled() ? theme::kBorder : theme::kDivider, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so that the line of 1 lies wholly inside the filled
        // area.
        painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    // The filled kinds already show hover and press in fill(); these two have one fixed fill and
    // need a layer on top.
    if ((m_kind == Kind::Secondary || m_kind == Kind::Text) && isEnabled())
        if (isDown() || m_hovered)
            paintLayer(painter, area, radius, isDown() ? theme::kPressed : theme::kHover);
    if (m_keyboardFocus && hasFocus())
        theme::paintFocusRing(painter, QRectF(rect()), radius + 1);

    // The spinner replaces icon and label, but sizeHint() still counts them, so the button keeps
    // its width while busy.
    if (m_busy) {
        const QRectF ring(0, 0, kSpinnerSize, kSpinnerSize);
        paintSpinner(painter, ring.translated(area.center() - ring.center()), foreground(), m_spinner.phase());
        return;
    }

    const int textWidth = fontMetrics().horizontalAdvance(m_label);
    const int iconWidth = m_icon.isNull() ? 0 : theme::kIconSize + kIconGap;
    const int padding = m_dense ? kDenseHorizontalPadding : kHorizontalPadding;
    // In a button 100 wide with no icon and a label of 80, 100 - 2 * 18 = 64 is available, so the
    // label is elided to 64 and x becomes 50 - 32 = 18, just the padding.
    const int available = std::max(0, width() - 2 * padding - iconWidth);
    const int shownWidth = std::min(textWidth, available);
    qreal x = area.center().x() - (shownWidth + iconWidth) / 2.0;
    if (!m_icon.isNull()) {
        const QRectF glyph(x, area.center().y() - theme::kIconSize / 2.0, theme::kIconSize, theme::kIconSize);
        m_icon.paint(painter, glyph, foreground());
        x += iconWidth;
    }
    painter.setPen(foreground());
    // Eliding a label that fits exactly may still cut it, by a fraction of a pixel.
    const QString shown = textWidth <= available
                              ? m_label
                              : fontMetrics().elidedText(m_label, Qt::ElideRight, available, Qt::TextSingleLine);
    painter.drawText(QRectF(x, area.top(), shownWidth + 1, area.height()), Qt::AlignVCenter | Qt::TextSingleLine,
                     shown);
}

void Button::keyPressEvent(QKeyEvent *event)
{
    if (pressesButton(*event)) {
        // Presses at once, and returns so that the base class doesn't handle the same key again.
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::focusInEvent(QFocusEvent *event)
{
    // Not reset when focus leaves: paintEvent() also asks hasFocus(), so an old value shows no
    // ring.
    m_keyboardFocus = isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void Button::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void Button::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void Button::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A button disabled under the pointer drops its hover colour, and once enabled again waits
        // for the next enter event to show it.
        if (!isEnabled())
            m_hovered = false;
        // Follows changes made by callers; the one that setBusy(true) causes arrives with m_busy
        // already set and is passed over.
        if (!m_busy)
            m_enabledBeforeBusy = isEnabled();
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QAbstractButton::changeEvent(event);
}

IconButton::IconButton(const Icon &icon, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setTooltip(tooltip);
}

void IconButton::setIcon(const Icon &icon)
{
    m_icon = icon;
    update();
}

void IconButton::setTooltip(const QString &tooltip)
{
    // Without it, a button that shows only an icon says nothing to anyone who can't see it.
    Q_ASSERT_X(!tooltip.isEmpty(), "IconButton", "an icon button needs a tooltip");
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void IconButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconButton::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void IconButton::setBadge(int count)
{
    m_badge = count;
    // The badge can widen the button, so the layout has to ask for the size again.
    updateGeometry();
    update();
}

QSize IconButton::sizeHint() const
{
    const int side = theme::kIconButtonSize;
    if (m_badge <= 0)
        return {side, side};
    // Half the side plus half the glyph is the glyph's right edge; half the badge and 1 spare are
    // added. With a side of, say, 40 and a badge 30 wide: 20 + 11 + 15 + 1 = 47, so the button
    // becomes wider than high.
    const qreal reach = side / 2.0 + kIconButtonGlyph / 2.0 + badgeSize(m_badge).width() / 2 + 1;
    return {std::max(side, static_cast<int>(std::ceil(reach))), side};
}

QRectF IconButton::glyphRect() const
{
    // Taken from the height, not the width, so the glyph stays put when a badge widens the button.
    // A height of 40 puts it at (40 - 22) / 2 = 9.
    const qreal side = height();
    return {(side - kIconButtonGlyph) / 2, (side - kIconButtonGlyph) / 2, kIconButtonGlyph, kIconButtonGlyph};
}

QPointF IconButton::badgeCentre() const
{
    const QRectF glyph = glyphRect();
    // Slightly inside the glyph's top right corner: for a glyph from 9 to 31 the centre is at 29,
    // 11.
    return {glyph.right() - 2, glyph.top() + 2};
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The round part is a square at the left; a badge may reach past it, into room the button asks for.
    const QRectF square = QRectF(0, 0, height(), height()).adjusted(1, 1, -1, -1);
    const qreal radius = square.height() / 2;
    if (m_highlighted)
        paintLayer(painter, square, radius, theme::kPrimarySoft);
    // m_hovered is not cleared when this button is disabled, so isEnabled() is what keeps the
    // layer away then.
    if (isEnabled() && (isDown() || m_hovered))
        paintLayer(painter, square, radius, isDown() ? theme::kPressed : theme::kHover);
    if (m_keyboardFocus && hasFocus())
        theme::paintFocusRing(painter, square.adjusted(-1, -1, 1, 1), radius + 1);

    const QColor color = !isEnabled() ? theme::kDisabledText : m_highlighted ? theme::kPrimary : m_color;
    const QRectF glyph = glyphRect();
    m_icon.paint(painter, glyph, color);
    // Painted last, over the glyph and the layers; a count of 0 or less paints nothing.
    paintBadge(painter, badgeCentre(), m_badge);
}

void IconButton::keyPressEvent(QKeyEvent *event)
{
    if (pressesButton(*event)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void IconButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void IconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace dravik
