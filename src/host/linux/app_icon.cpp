/*
 * Paints the icon from shapes measured as fractions of its side, so the same numbers serve each
 * size in kSizes. Square, bubble and peak line are painted in that order, each over the one
 * before.
 */
#include "host/linux/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dravik::host {
namespace {

const QColor kGreen(0x0C, 0xA6, 0x6B);
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

QPainterPath bubble(qreal size)
{
    const QRectF body(size * 0.19, size * 0.22, size * 0.62, size * 0.46);
    QPainterPath path;
    path.addRoundedRect(body, size * 0.14, size * 0.14);
    QPainterPath tail;
    tail.moveTo(size * 0.30, body.bottom() - size * 0.04);
    tail.lineTo(size * 0.26, size * 0.80);
    tail.lineTo(size * 0.46, body.bottom() - size * 0.04);
    tail.closeSubpath();
    // The tail starts inside the body so that the two merge into one outline: at size 100 the body
    // ends at y 68, and the tail runs from y 64 down to 80.
    return path.united(tail);
}

QPainterPath peaks(qreal size)
{
    QPainterPath path;
    path.moveTo(size * 0.31, size * 0.56);
    path.lineTo(size * 0.45, size * 0.36);
    path.lineTo(size * 0.55, size * 0.50);
    path.lineTo(size * 0.60, size * 0.43);
    path.lineTo(size * 0.69, size * 0.56);
    // Left open, because the line is stroked without a brush.
    return path;
}

} // namespace

QPixmap appIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    painter.setBrush(Qt::white);
    painter.drawPath(bubble(size));
    // Keeps the line at least one pixel wide: size 16 would give 0.88 and is raised to 1, while
    // size 32 gives 1.76.
    QPen stroke(kGreen, std::max(1.0, size * 0.055), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(peaks(size));
    return pixmap;
}

QIcon appIcon()
{
    QIcon icon;
    for (const auto size : kSizes)
        icon.addPixmap(appIconPixmap(size));
    return icon;
}

} // namespace dravik::host
