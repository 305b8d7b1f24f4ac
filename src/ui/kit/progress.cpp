#include "ui/kit/progress.h"

#include <QPainter>
#include <QPainterPath>

namespace dravik {

namespace {

constexpr Duration kFrameInterval = 33ms;
constexpr qreal kTurnPerFrame = 0.03;
constexpr qreal kArcShare = 0.28; // of the ring that is drawn
constexpr int kFullCircle = 360 * 16;
constexpr qreal kStrokeShare = 0.11; // of the ring's size
constexpr int kBarHeight = 4;
constexpr qreal kSegmentShare = 0.33;

} // namespace

void paintSpinner(QPainter &painter, const QRectF &rect, const QColor &color, qreal phase)
{
    const qreal side = std::min(rect.width(), rect.height());
    const qreal stroke = std::max(2.0, side * kStrokeShare);
    const QRectF ring(rect.center().x() - side / 2 + stroke / 2, rect.center().y() - side / 2 + stroke / 2,
                      side - stroke, side - stroke);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor track = color;
    track.setAlphaF(0.18F);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    const int start = kFullCircle / 4 - static_cast<int>(phase * kFullCircle);
    painter.drawArc(ring, start, -static_cast<int>(kArcShare * kFullCircle));
    painter.restore();
}

SpinnerMotion::SpinnerMotion(QWidget &widget)
    : m_widget(widget)
{
}

void SpinnerMotion::setRunning(bool running)
{
    if (running == isRunning())
        return;
    if (!running) {
        m_timer.stop();
        return;
    }
    m_timer.startRepeating(kFrameInterval, [this] {
        m_phase += kTurnPerFrame;
        if (m_phase >= 1)
            m_phase -= 1;
        m_widget.update();
    });
}

Spinner::Spinner(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName("加载中");
}

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize Spinner::sizeHint() const
{
    return {m_size, m_size};
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSpinner(painter, rect(), m_color, m_motion.phase());
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_motion.setRunning(true);
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_motion.setRunning(false);
}

ProgressBar::ProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressBar::setValue(qreal value)
{
    m_value = std::clamp(value, 0.0, 1.0);
    update();
}

void ProgressBar::setIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    m_motion.setRunning(indeterminate && isVisible());
    update();
}

void ProgressBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_motion.setRunning(m_indeterminate);
}

void ProgressBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_motion.setRunning(false);
}

QSize ProgressBar::sizeHint() const
{
    return {160, kBarHeight};
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect()).adjusted(0, (height() - kBarHeight) / 2.0, 0, -(height() - kBarHeight) / 2.0);
    const qreal radius = kBarHeight / 2.0;
    painter.setBrush(theme::kPrimarySoft);
    painter.drawRoundedRect(track, radius, radius);
    if (m_indeterminate) {
        // A third of the bar, running from before its start to past its end.
        const qreal segment = track.width() * kSegmentShare;
        const qreal x = track.left() - segment + (track.width() + segment) * m_motion.phase();
        painter.setClipRect(track);
        painter.setBrush(theme::kPrimary);
        painter.drawRoundedRect(QRectF(x, track.top(), segment, track.height()), radius, radius);
        return;
    }
    if (m_value <= 0)
        return;
    QRectF done = track;
    done.setWidth(std::max(track.height(), track.width() * m_value));
    painter.setBrush(theme::kPrimary);
    painter.drawRoundedRect(done, radius, radius);
}

} // namespace dravik
