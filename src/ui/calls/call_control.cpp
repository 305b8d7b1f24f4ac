/*
 * Paints a filled circle with an icon and a caption beneath it, and leaves pressing and clicking
 * to QAbstractButton. The label given to setLook() feeds the caption, the tooltip and the
 * accessible name. The hover and focus handlers set flags that paintEvent() reads for the circle's
 * shade and the focus ring; a disabled control gets its own fill and a fainter foreground.
 */
#include "ui/calls/call_control.h"

#include "ui/kit/theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kCaptionGap = 6;
constexpr int kCaptionWidth = 72;
constexpr qreal kIconShare = 0.45;
// Room above the circle for the focus ring, which stands a little outside it.
constexpr int kRingRoom = 4;
constexpr int kRingGap = 3;

} // namespace

CallControl::CallControl(const Icon &icon, const QString &label, QColor fill, QWidget *parent)
    : QAbstractButton(parent)
    , m_fill(fill)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setLook(icon, label);
}

void CallControl::setLook(const Icon &icon, const QString &label)
{
    m_icon = icon;
    m_label = label;
    setToolTip(label);
    setAccessibleName(label);
    update();
}

// The width is the larger of 72 and 56 + 2 * 4 = 64, so 72; the height is 4 + 56 + 6 = 66 plus one
// caption line. paintEvent() lays out with the same constants, so the two must change together.
QSize CallControl::sizeHint() const
{
    const QFontMetrics metrics(theme::font(theme::TextStyle::Caption));
    return {std::max(kCaptionWidth, kRoundSize + 2 * kRingRoom),
            kRingRoom + kRoundSize + kCaptionGap + metrics.height()};
}

void CallControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF round((width() - kRoundSize) / 2.0, kRingRoom, kRoundSize, kRoundSize);
    QColor fill = isEnabled() ? m_fill : theme::kCallControlDisabled;
    if (isEnabled() && (isDown() || m_hovered))
        fill = isDown() ? fill.darker(125) : fill.lighter(112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(round);
    // m_keyboardFocus stays set after the focus leaves, so hasFocus() is needed as well.
    if (m_keyboardFocus && hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme::kOnPrimary, theme::kFocusWidth));
        painter.drawEllipse(round.adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap));
    }
    const QColor foreground = isEnabled() ? theme::kOnPrimary : QColor(255, 255, 255, 90);
    const qreal glyph = kRoundSize * kIconShare;
    m_icon.paint(painter, QRectF(round.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)), foreground);

    painter.setFont(theme::font(theme::TextStyle::Caption));
    painter.setPen(foreground);
    const int captionTop = kRingRoom + kRoundSize + kCaptionGap;
    const QRect caption(0, captionTop, width(), height() - captionTop);
    // A label wider than the control ends in an ellipsis; the tooltip still has it whole.
    const auto text = painter.fontMetrics().elidedText(m_label, Qt::ElideRight, width());
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CallControl::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CallControl::focusInEvent(QFocusEvent *event)
{
    // A mouse click gives another reason and so hides the ring. The flag is set before the base
    // handler, which schedules the repaint.
    const auto reason = event->reason();
    m_keyboardFocus =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CallControl::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace dravik
