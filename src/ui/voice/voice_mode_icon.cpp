/*
 * Paints a circle with three strokes at fixed coordinates in a 28 by 28 box, letting mouse input
 * through.
 */
#include "ui/voice/voice_mode_icon.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace dravik {

VoiceModeIcon::VoiceModeIcon(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VoiceModeIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::kText, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(QPointF(14, 14), 12, 12);
    // Each pair is x and half the height: the middle stroke runs from y 8 to 20.
    for (const auto &[x, reach] : {std::pair{9, 3}, std::pair{13, 6}, std::pair{17, 9}})
        painter.drawLine(QPointF(x, 14 - reach), QPointF(x, 14 + reach));
}

} // namespace dravik
