// The white, rounded, softly shadowed surface of dialogs and sheets.
#pragma once

#include <QMargins>
#include <QRectF>

class QPainter;

namespace dravik {

// Room around a card for its shadow, in pixels.
inline constexpr int kCardShadow = 16;

enum class CardCorners { All, Top };

void paintCard(QPainter &painter, const QRectF &card, CardCorners corners);

} // namespace dravik
