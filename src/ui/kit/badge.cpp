/*
 * Turns a count into a short text, measures it and paints it as a pill. badgeText() alone decides
 * what is shown; size and painting both start from it, so a count without text gets no width and
 * no pill. Badge is a thin widget around these functions, which also serve widgets that bring
 * their own painter.
 */
#include "ui/kit/badge.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace dravik {

namespace {

constexpr qreal kBadgeHeight = 18;
constexpr qreal kBadgePadding = 5;
constexpr int kBadgeTextSize = 11;

QFont badgeFont()
{
    QFont font = theme::font(theme::TextStyle::Caption);
    font.setPixelSize(kBadgeTextSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QString badgeText(int count)
{
    if (count <= 0)
        return {};
    if (count > kBadgeLimit)
        return QString::number(kBadgeLimit) + "+";
    return QString::number(count);
}

QSizeF badgeSize(int count)
{
    const QString text = badgeText(count);
    if (text.isEmpty())
        return {0, kBadgeHeight};
    const qreal width = QFontMetricsF(badgeFont()).horizontalAdvance(text) + 2 * kBadgePadding;
    // Never narrower than high, so a narrow digit sits in a circle of 18 by 18; a text 30 wide
    // gives 30 + 2 * 5 = 40.
    return {std::max(kBadgeHeight, width), kBadgeHeight};
}

void paintBadge(QPainter &painter, QPointF centre, int count)
{
    const QString text = badgeText(count);
    if (text.isEmpty())
        return;
    const QSizeF size = badgeSize(count);
    const QRectF pill(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
    // The painter belongs to the caller, who gets its pen, brush, font and hints back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kSurface, 1.5));
    painter.setBrush(theme::kError);
    painter.drawRoundedRect(pill, kBadgeHeight / 2, kBadgeHeight / 2);
    painter.setPen(theme::kOnPrimary);
    painter.setFont(badgeFont());
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

Badge::Badge(int count, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCount(count);
}

void Badge::setCount(int count)
{
    m_count = std::max(0, count);
    // text() is derived from m_count, so the count is stored first.
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize Badge::sizeHint() const
{
    // The outline is 1.5 wide and centred on the pill's edge, so it reaches 0.75 beyond it on each
    // side; the extra 2 makes room for that.
    return badgeSize(m_count).toSize() + QSize(2, 2);
}

void Badge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBadge(painter, QRectF(rect()).center(), m_count);
}

} // namespace dravik
