// A text laid out by a document, whose characters a selection can mark that is held elsewhere, such as by a list
// that selects across its rows. Positions are those of the document: 0 is before the first character.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <utility>

class QPainter;
class QPalette;
class QTextDocument;
class QWidget;

namespace dravik {

class SelectableText {
public:
    // Laid over the text, so that it reads on a white and on a green bubble alike.
    static inline const QColor kSelectionColor{0x33, 0x99, 0xFF, 0x60};

    virtual ~SelectableText() = default;

    virtual QWidget &textWidget() = 0;
    // The position nearest the point, in the widget's coordinates; above the text its start, below it its end.
    virtual int positionAt(QPoint point) const = 0;
    virtual int endPosition() const = 0;
    // The plain text between two positions, in either order.
    virtual QString textBetween(int from, int to) const = 0;
    // Marks the characters between the positions; equal positions mark none.
    virtual void setMarked(int from, int to) = 0;
    // The marked positions, first the lower; equal when none are.
    virtual std::pair<int, int> marked() const = 0;
};

namespace selectable_text {

// The document's side of the interface, for a document laid out at the widget's origin.
int positionAt(const QTextDocument &document, QPointF point);
int endPosition(const QTextDocument &document);
QString textBetween(const QTextDocument &document, int from, int to);
// Draws the document with the characters between the positions marked.
void draw(QPainter &painter, const QTextDocument &document, const QPalette &palette, const QColor &text,
          std::pair<int, int> marked);

} // namespace selectable_text

} // namespace dravik
