/*
 * Paints the two on-off controls by hand over QAbstractButton, which keeps the checked state and
 * handles the presses. Painting reads that state afresh each time, so nothing here stores it. Both
 * controls note on gaining focus whether the keyboard brought it, and ring themselves only then.
 */
#include "ui/kit/toggles.h"

#include "ui/kit/icon.h"
#include "ui/kit/theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace dravik {

namespace {

constexpr int kBoxSize = 18;
constexpr int kLabelGap = 10;
constexpr int kCheckHeight = 28;
constexpr QSize kTrack{40, 24};
constexpr int kKnobMargin = 3;

// Only Tab and Shift+Tab count; focus by click, from code or from the window's return to the front
// shows no ring.
bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

} // namespace

// The painter may be in the middle of a list's row, so its pen, brush and hints are put back at
// the end.
void paintCheckBox(QPainter &painter, const QRectF &box, bool checked, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = enabled ? theme::kPrimary : theme::kDisabledText;
    if (checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(box, 4, 4);
        Icon("check-bold").paint(painter, box.adjusted(2, 2, -2, -2), theme::kOnPrimary);
    } else {
        painter.setPen(QPen(enabled ? theme::kSecondaryText : theme::kDisabledText, 1.6));
        painter.setBrush(enabled ? theme::kSurface : theme::kDisabledFill);
        // The inset is half the 1.6 pen, so the stroke's outer edge stays within the box.
        painter.drawRoundedRect(box.adjusted(0.8, 0.8, -0.8, -0.8), 4, 4);
    }
    painter.restore();
}

CheckBox::CheckBox(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(theme::font(theme::TextStyle::Body));
    setLabel(label);
}

// The label stays out of QAbstractButton's own text, where an ampersand would mark a shortcut. A
// new label can change the width, hence the geometry update; the repaint covers one of equal
// width.
void CheckBox::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize CheckBox::sizeHint() const
{
    const int text = m_label.isEmpty() ? 0 : kLabelGap + fontMetrics().horizontalAdvance(m_label);
    // The 4 is 2 pixels on either side of the box, room for the focus ring. A label 50 wide asks
    // for 18 + 4 + 10 + 50 = 82.
    return {kBoxSize + 4 + text, kCheckHeight};
}

void CheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(2, (height() - kBoxSize) / 2.0, kBoxSize, kBoxSize);
    paintCheckBox(painter, box, isChecked(), isEnabled());
    if (m_keyboardFocus && hasFocus())
        theme::paintFocusRing(painter, box.adjusted(-2, -2, 2, 2), 6);
    if (m_label.isEmpty())
        return;
    painter.setPen(isEnabled() ? theme::kText : theme::kDisabledText);
    const QRect text(kBoxSize + 4 + kLabelGap, 0, width() - kBoxSize - 4 - kLabelGap, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_label, Qt::ElideRight, text.width(), Qt::TextSingleLine));
}

void CheckBox::focusInEvent(QFocusEvent *event)
{
    // The flag is not cleared when focus leaves, so painting also asks hasFocus().
    m_keyboardFocus = isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const
{
    return kTrack + QSize(4, 4);
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, (height() - kTrack.height()) / 2.0, kTrack.width(), kTrack.height());
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? theme::kPrimary : theme::kBorder;
    if (!isEnabled())
        fill = isChecked() ? theme::kPrimarySoft : theme::kDisabledFill;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = track.height() - 2 * kKnobMargin;
    // QRectF's right is its left plus its width: the knob is 24 - 6 = 18 wide and stands at 5 when
    // off, at 42 - 3 - 18 = 21 when on.
    const qreal x = isChecked() ? track.right() - kKnobMargin - knob : track.left() + kKnobMargin;
    painter.setBrush(theme::kSurface);
    painter.drawEllipse(QRectF(x, track.top() + kKnobMargin, knob, knob));
    if (m_keyboardFocus && hasFocus())
        theme::paintFocusRing(painter, track.adjusted(-2, -2, 2, 2), radius + 2);
}

void Switch::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = isKeyboardReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

} // namespace dravik
