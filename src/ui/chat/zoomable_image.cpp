/*
 * Draws one picture scaled to its widget and turns wheel, drag, double click and keys into a zoom
 * and a pan. The place of the picture isn't stored: imageRect() derives it from the widget's size,
 * the zoom and the pan, which is the offset of the picture's centre from the widget's centre.
 * Input that zooms goes through zoomTo(), and a zoom, a drag or a resize ends in clampPan().
 */
#include "ui/chat/zoomable_image.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace dravik {
namespace {

constexpr qreal kDoubleClickZoom = 2.0;

} // namespace

ZoomableImage::ZoomableImage(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
}

void ZoomableImage::setImage(QImage image)
{
    m_image = std::move(image);
    m_zoom = 1;
    m_pan = {};
    update();
}

qreal ZoomableImage::fittedScale() const
{
    // A null image has no size to divide by. Small pictures are enlarged: 100 × 50 in a widget of
    // 400 × 400 gives min(4, 8) = 4.
    if (m_image.isNull() || width() < 1 || height() < 1)
        return 1;
    const QSizeF logical = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    return std::min(width() / logical.width(), height() / logical.height());
}

QRectF ZoomableImage::imageRect() const
{
    const QSizeF logical = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    const QSizeF shown = logical * fittedScale() * m_zoom;
    const QPointF centre = QRectF(rect()).center() + m_pan;
    return {centre - QPointF(shown.width() / 2, shown.height() / 2), shown};
}

void ZoomableImage::zoomTo(qreal zoom, QPointF anchor)
{
    const qreal clamped = std::clamp(zoom, kMinZoom, kMaxZoom);
    const QPointF centre = QRectF(rect()).center() + m_pan;
    // From zoom 1 to 2 with the centre at 200 and the anchor at 300, the pan moves by -100: the
    // point 100 right of the old centre is 200 right of the new one, still at 300.
    const qreal factor = clamped / m_zoom;
    // The anchor stays on the same point of the picture: its distance to the centre grows with the zoom.
    m_pan += (centre - anchor) * (factor - 1);
    // Stored before clampPan(), which reads it through imageRect(). Along a side where the picture
    // fits the widget the limit is 0, so it is centred there whatever the anchor.
    m_zoom = clamped;
    clampPan();
    update();
}

void ZoomableImage::clampPan()
{
    const QRectF shown = imageRect();
    const qreal limitX = std::max<qreal>(0, (shown.width() - width()) / 2);
    const qreal limitY = std::max<qreal>(0, (shown.height() - height()) / 2);
    m_pan.setX(std::clamp(m_pan.x(), -limitX, limitX));
    m_pan.setY(std::clamp(m_pan.y(), -limitY, limitY));
}

void ZoomableImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

void ZoomableImage::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    zoomTo(steps > 0 ? m_zoom * kWheelStep : m_zoom / kWheelStep, event->position());
    event->accept();
}

void ZoomableImage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ZoomableImage::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    m_pan += event->position() - *m_dragFrom;
    // The start follows the pointer, or the next move would add the same distance again.
    m_dragFrom = event->position();
    clampPan();
    update();
}

void ZoomableImage::mouseReleaseEvent(QMouseEvent *)
{
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void ZoomableImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press arrives here instead of in mousePressEvent(), so it starts no drag.
    zoomTo(m_zoom > 1 ? 1 : kDoubleClickZoom, event->position());
}

void ZoomableImage::keyPressEvent(QKeyEvent *event)
{
    const QPointF centre = QRectF(rect()).center();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomTo(m_zoom * kWheelStep, centre);
        break;
    case Qt::Key_Minus:
        zoomTo(m_zoom / kWheelStep, centre);
        break;
    case Qt::Key_0:
        m_pan = {};
        zoomTo(1, centre);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ZoomableImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pan is in widget pixels, so a smaller widget can leave it beyond its new limit.
    clampPan();
}

} // namespace dravik
