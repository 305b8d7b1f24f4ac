// An icon of the application's icon font, chosen by name ("chat", "chat-outline"). It paints its glyph at whatever
// size and pixel ratio it is asked for, so it stays sharp at every scale.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

namespace dravik {

class Icon {
public:
    // Most glyphs come filled and as an outline; the outline is named with "-outline".
    enum class Shape { Filled, Outlined };

    Icon() = default;
    // An unknown name gives a null icon that paints nothing.
    explicit Icon(const QString &name);
    // The outline of the glyph where the font has one, else the glyph itself.
    Icon(const QString &name, Shape shape);

    bool isNull() const { return m_codepoint == 0; }
    const QString &name() const { return m_name; }

    // The glyph centred in the rectangle, as large as its shorter side.
    void paint(QPainter &painter, const QRectF &rect, const QColor &color) const;

    // For Qt's own widgets: drawn in the colour given, greyed when disabled.
    QIcon toQIcon(const QColor &color) const;

    friend bool operator==(const Icon &, const Icon &) = default;

private:
    QString m_name;
    char32_t m_codepoint = 0;
};

} // namespace dravik
