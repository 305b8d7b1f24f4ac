/*
 * Paints an icon centred on a rounded square and leaves the painter's settings as they were.
 */
#include "ui/files/entry_icon.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace dravik {

void paintEntryIcon(QPainter &painter, const QRect &rect, const Icon &icon)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kPrimarySoft);
    painter.drawRoundedRect(rect, theme::kRadius, theme::kRadius);
    // A quarter on each side: a 36-pixel square leaves 9 around an 18-pixel icon.
    const int inset = rect.width() / 4;
    icon.paint(painter, rect.adjusted(inset, inset, -inset, -inset), theme::kPrimary);
    painter.restore();
}

} // namespace dravik
