/*
 * Draws the placeholder for a picture or video: a rounded fill with a glyph, and for a video its
 * duration in the corner. mediaBox() reduces the media's dimensions to a bounded box once, at
 * construction, and the size methods scale that box down, never up, when the layout offers less
 * width.
 */
#include "ui/chat/media_frame.h"

#include "ui/kit/icon.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace dravik {

namespace {

constexpr qreal kLongestSide = 240;
// A frame squeezed by a narrow window goes no narrower.
constexpr qreal kNarrowest = 72;
// Limits the box to 3:1 either way, so its short side is at least 80.
constexpr qreal kMostStretch = 3;
constexpr int kGlyphSize = 36;
constexpr qint64 kMillisecondsPerSecond = 1000;
constexpr qint64 kSecondsPerMinute = 60;

QString durationText(qint64 milliseconds)
{
    // Rounds up to whole seconds, so a clip of 200 ms shows 0:01 rather than 0:00. 61,200 ms gives
    // 62 seconds, shown as 1:02. Minutes run on past 59, as there is no hours part.
    const qint64 seconds = (milliseconds + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond;
    return QString("%1:%2").arg(seconds / kSecondsPerMinute).arg(seconds % kSecondsPerMinute, 2, 10, QChar('0'));
}

} // namespace

QSize mediaBox(qint64 width, qint64 height)
{
    // Sizes below 1 count as 1, which avoids dividing by zero: 0 by 0 gives a square of 240. 1000
    // by 2000 gives 120 by 240, and 4000 by 1000 is held at 3:1, giving 240 by 80.
    const qreal ratio =
        std::clamp(static_cast<qreal>(std::max<qint64>(width, 1)) / static_cast<qreal>(std::max<qint64>(height, 1)),
                   1 / kMostStretch, kMostStretch);
    const qreal boxWidth = ratio >= 1 ? kLongestSide : kLongestSide * ratio;
    const qreal boxHeight = ratio >= 1 ? kLongestSide / ratio : kLongestSide;
    return {static_cast<int>(std::lround(boxWidth)), static_cast<int>(std::lround(boxHeight))};
}

MediaFrame::MediaFrame(bool video, qint64 width, qint64 height, qint64 durationMs, QWidget *parent)
    : TapArea(parent)
    , m_video(video)
    , m_box(mediaBox(width, height))
    , m_durationMs(durationMs)
{
    setRadius(theme::kRadius);
    // Maximum lets a layout shrink the frame but not widen it past its size hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    setAccessibleName(video ? "视频" : "图片");
}

QSize MediaFrame::minimumSizeHint() const
{
    // The height follows from the narrowed width: a box of 240 by 80 has a minimum of 72 by 24.
    const int width = std::min(m_box.width(), static_cast<int>(kNarrowest));
    return {width, heightForWidth(width)};
}

// Narrower than its box, the frame keeps the picture's shape.
int MediaFrame::heightForWidth(int width) const
{
    if (width >= m_box.width())
        return m_box.height();
    return static_cast<int>(std::lround(static_cast<qreal>(m_box.height()) * width / m_box.width()));
}

void MediaFrame::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, theme::kRadius, theme::kRadius);
    painter.fillPath(shape, theme::kFieldFill);

    const QRectF glyph(area.center() - QPointF(kGlyphSize / 2.0, kGlyphSize / 2.0), QSizeF(kGlyphSize, kGlyphSize));
    Icon(m_video ? "play-circle" : "image-outline").paint(painter, glyph, theme::kDisabledText);
    if (m_video) {
        painter.setFont(theme::font(theme::TextStyle::Caption));
        painter.setPen(theme::kSecondaryText);
        const QRectF corner = area.adjusted(theme::kGap, theme::kGap, -theme::kGap, -theme::kGapSmall);
        painter.drawText(corner, Qt::AlignRight | Qt::AlignBottom, durationText(m_durationMs));
    }
    // A widget takes one active painter at a time, so this one ends before the base class paints
    // on top.
    painter.end();
    TapArea::paintEvent(event);
}

} // namespace dravik
