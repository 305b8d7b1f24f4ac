/*
 * Checks icon lookup by name and the choice of an outlined shape, using the null state, names and
 * equality, and paints icons into an image to see whether they leave a mark.
 */
#include "ui/kit/icon.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

bool paintsAnything(const Icon &icon)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill leftover alpha could pass for a
    // glyph.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(painter, QRectF(0, 0, 32, 32), Qt::black);
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

TEST(IconTest, FindsGlyphsByNameAndTheirOutlinesWhereTheFontHasThem)
{
    // The first and the last name of the map, and one between.
    for (const char *name : {"ab-testing", "download", "zodiac-virgo"}) {
        SCOPED_TRACE(name);
        const Icon icon(name);
        EXPECT_FALSE(icon.isNull());
        EXPECT_TRUE(paintsAnything(icon));
    }
    EXPECT_TRUE(Icon("no-such-icon").isNull());
    EXPECT_TRUE(Icon("").isNull());
    // One letter short of "download": a prefix of a known name must not match.
    EXPECT_TRUE(Icon("downloa").isNull());
    EXPECT_FALSE(paintsAnything(Icon("no-such-icon")));

    // The outlined shape resolves to a name of its own, which also makes it unequal to the plain
    // icon.
    EXPECT_EQ(Icon("chat", Icon::Shape::Outlined).name(), "chat-outline");
    EXPECT_NE(Icon("chat", Icon::Shape::Outlined), Icon("chat"));
    // "abacus" has no outline of its own.
    EXPECT_EQ(Icon("abacus", Icon::Shape::Outlined), Icon("abacus"));
}

} // namespace
} // namespace dravik::test
