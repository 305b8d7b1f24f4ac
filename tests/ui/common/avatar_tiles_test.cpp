#include "ui/common/avatar_tiles.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// The largest difference of one colour channel between two images of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max(
                {largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
        }
    }
    return largest;
}

QImage canvas(qreal ratio)
{
    QImage image(QSize(64, 64) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

QImage stripes(int side, const QColor &color)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int x = 0; x < side; ++x) {
        for (int y = 0; y < side; ++y)
            image.setPixelColor(x, y, x % 2 ? Qt::white : color);
    }
    return image;
}

// Drawn from a kept tile, an avatar looks as painted anew, and a kept tile never stands in for another face, size,
// radius, place or pixel ratio.
TEST(AvatarTilesTest, PaintsAsPaintingAnewThroughEveryChange)
{
    const QList<AvatarFace> faces{
        {.name = "林晓"},
        {.name = "周明"},
        {.agent = true, .name = "小维"},
        {.name = "林晓", .picture = stripes(80, Qt::red)},
        {.name = "林晓", .picture = stripes(80, Qt::blue)},
    };
    // Whole pixels are drawn from tiles; a square between pixels is painted anew.
    const QList<QRectF> squares{{0, 0, 40, 40}, {3, 5, 40, 40}, {8, 8, 24, 24}, {2.5, 1.25, 40, 40}};
    AvatarTiles tiles;
    for (int round = 0; round < 2; ++round) {
        for (const qreal ratio : {1.0, 2.0, 1.5}) {
            for (const QRectF &square : squares) {
                for (const qreal radius : {square.width() / 4, 0.5}) {
                    for (qsizetype index = 0; index < faces.size(); ++index) {
                        QImage expected = canvas(ratio);
                        QPainter direct(&expected);
                        paintPersonAvatar(direct, square, radius, faces[index]);
                        direct.end();
                        QImage shown = canvas(ratio);
                        QPainter fromTile(&shown);
                        tiles.paintPerson(fromTile, square, radius, faces[index]);
                        fromTile.end();
                        EXPECT_LE(largestDifference(shown, expected), 2)
                            << "face " << index << " at " << square.x() << "," << square.y() << " side "
                            << square.width() << " radius " << radius << " ratio " << ratio << " round " << round;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace dravik::test
