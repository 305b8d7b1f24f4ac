#include "ui/kit/card.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace dravik {

namespace {

constexpr int kShadowSteps = 8;
constexpr qreal kShadowOffset = 4;

QPainterPath outline(const QRectF &rect, qreal radius, CardCorners corners)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    if (corners == CardCorners::Top) {
        QPainterPath square;
        square.addRect(rect.adjusted(0, rect.height() / 2, 0, 0));
        path = path.united(square);
    }
    return path;
}

} // namespace

void paintCard(QPainter &painter, const QRectF &card, CardCorners corners)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A soft shadow: rings that fade outwards, a little below the card.
    for (int step = kShadowSteps; step >= 1; --step) {
        QColor shade = theme::kShadow;
        shade.setAlphaF(shade.alphaF() * (1.0 - static_cast<float>(step) / (kShadowSteps + 1)) / 3.0F);
        const qreal grow = step * (static_cast<qreal>(kCardShadow) - kShadowOffset) / kShadowSteps;
        const QRectF ring = card.adjusted(-grow, -grow + kShadowOffset, grow, grow + kShadowOffset);
        painter.setBrush(shade);
        painter.drawPath(outline(ring, theme::kRadiusLarge + grow, corners));
    }
    painter.setBrush(theme::kSurface);
    painter.drawPath(outline(card, theme::kRadiusLarge, corners));
    painter.restore();
}

} // namespace dravik
