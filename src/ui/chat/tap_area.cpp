/*
 * Turns a left click, Enter or Space into the tapped signal. The event handlers keep three flags,
 * for hover, press and keyboard focus, and call update() after changing them, as paintEvent draws
 * from these alone.
 */
#include "ui/chat/tap_area.h"

#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace dravik {

TapArea::TapArea(QWidget *parent)
    : QWidget(parent)
    , m_radius(theme::kRadiusSmall)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void TapArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_pressed || m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_pressed ? theme::kPressed : theme::kHover);
        painter.drawRoundedRect(area, m_radius, m_radius);
    }
    if (m_keyboardFocus)
        theme::paintFocusRing(painter, area, m_radius);
}

void TapArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
}

void TapArea::mouseReleaseEvent(QMouseEvent *event)
{
    // The exchange tests and clears the press in one step, so a release with no press before it,
    // or after leaveEvent dropped the press, emits nothing.
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    update();
    // Qt sends the release to the widget that got the press, even with the pointer outside it;
    // dragging off before letting go thus cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

void TapArea::keyPressEvent(QKeyEvent *event)
{
    const bool presses =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (!presses) {
        // Other keys go to the base class, which ignores them so that a parent can handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    emit tapped();
}

void TapArea::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void TapArea::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}

void TapArea::focusInEvent(QFocusEvent *event)
{
    // Only focus that arrives by Tab or Shift+Tab shows the ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void TapArea::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

} // namespace dravik
