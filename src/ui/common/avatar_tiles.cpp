/*
 * Draws a person's avatar from a cached pixmap, painting the pixmap first when no tile has its
 * key. Squares that don't map onto whole device pixels, and tiles too big for the cache, are
 * painted straight onto the caller's painter, so each call paints the avatar either way.
 */
#include "ui/common/avatar_tiles.h"

#include <QPainter>

#include <cmath>

namespace dravik {

namespace {

// Within this of a whole number, a device coordinate counts as one.
constexpr qreal kPixelTolerance = 1e-6;

bool isWhole(qreal value)
{
    return std::abs(value - std::round(value)) < kPixelTolerance;
}

// The square in device pixels, when the painter only moves and scales it onto whole pixels.
std::optional<QRect> devicePixelsOf(const QPainter &painter, const QRectF &square)
{
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m11() != transform.m22())
        return std::nullopt;
    const QRectF mapped = transform.mapRect(square);
    // At a scale of 1.25 a side of 40 is 50 pixels and passes, but a top of 10.5 lands on 13.125
    // and doesn't.
    if (!isWhole(mapped.left()) || !isWhole(mapped.top()) || !isWhole(mapped.width()) || !isWhole(mapped.height()))
        return std::nullopt;
    return mapped.toRect();
}

} // namespace

void AvatarTiles::paintPerson(QPainter &painter, const QRectF &square, qreal radius, const AvatarFace &face)
{
    const auto pixels = devicePixelsOf(painter, square);
    if (!pixels || pixels->isEmpty()) {
        paintPersonAvatar(painter, square, radius, face);
        return;
    }
    const qreal ratio = painter.deviceTransform().m11();
    // What doesn't show is left out of the key, so robots of the same size, radius and ratio share
    // a tile whatever their names.
    const Key key{.picture = face.picture.isNull() ? 0 : face.picture.cacheKey(),
                  .agent = face.agent,
                  .name = face.picture.isNull() && !face.agent ? face.name : QString(),
                  .pixels = pixels->size(),
                  .radius = radius,
                  .ratio = ratio};
    QPixmap *tile = m_tiles.object(key);
    if (!tile) {
        tile = new QPixmap(pixels->size());
        // Lets the avatar be painted in logical units, as on the target.
        tile->setDevicePixelRatio(ratio);
        tile->fill(Qt::transparent);
        QPainter onTile(tile);
        paintPersonAvatar(onTile, QRectF(QPointF(), square.size()), radius, face);
        // Ended before the insert, which may delete the pixmap.
        onTile.end();
        const qint64 bytes = qint64(pixels->width()) * pixels->height() * tile->depth() / 8;
        // The cache deletes a tile that costs more than its whole limit, so the pointer is dead
        // here: 1500 × 1500 at 32 bits is 9,000,000 bytes, above 8 MiB.
        if (!m_tiles.insert(key, tile, bytes)) {
            paintPersonAvatar(painter, square, radius, face);
            return;
        }
    }
    painter.drawPixmap(square.topLeft(), *tile);
}

} // namespace dravik
