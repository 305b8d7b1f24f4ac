/*
 * Draws the latest picture of whichever feed setView() last attached. The feed's frameChanged only
 * asks for a repaint; paintEvent() then pulls the picture through frame(), so no image is stored
 * here.
 */
#include "ui/calls/video_widget.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace dravik {

VideoWidget::VideoWidget(qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    // Square corners let paintEvent() cover every pixel, so Qt need not erase first; with rounded
    // ones the parent must show through at the corners.
    setAttribute(Qt::WA_OpaquePaintEvent, radius == 0);
}

void VideoWidget::setView(const std::optional<VideoView> &view)
{
    const VideoView next = view.value_or(VideoView{});
    if (next.key == m_view.key && next.feed == m_view.feed)
        return;
    // Without this the previous feed would go on triggering repaints.
    QObject::disconnect(m_frames);
    m_view = next;
    if (m_view.feed)
        m_frames = connect(m_view.feed, &VideoFeed::frameChanged, this, qOverload<>(&QWidget::update));
    update();
}

QImage VideoWidget::frame() const
{
    return m_view.feed ? m_view.feed->frame() : QImage();
}

void VideoWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(rect(), m_radius, m_radius);
        painter.setClipPath(clip);
    }
    painter.fillRect(rect(), theme::kMediaBackdrop);
    const QImage picture = frame();
    if (picture.isNull())
        return;
    QSizeF size = picture.size();
    // A 400x300 picture in a 200x200 box becomes 200x150 when fitted; with cover it becomes about
    // 267x200 and the sides fall outside.
    size.scale(this->size(), m_view.cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(rect()).center());
    if (m_view.mirrored) {
        // Maps x to width - x; the target is centred, so it stays in place.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(target, picture);
}

} // namespace dravik
