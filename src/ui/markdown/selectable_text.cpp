/*
 * Maps points to positions and positions to text in a laid-out document, and paints the document
 * with a marked range. Positions that come from outside are clamped to 0 up to endPosition(), so a
 * range kept from a longer text still gives valid cursor positions. The two ends of a range may
 * come in either order.
 */
#include "ui/markdown/selectable_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>

namespace dravik::selectable_text {

// "abc" counts 4 characters with its paragraph mark and ends at 3; an empty document counts 1 and
// ends at 0.
int endPosition(const QTextDocument &document)
{
    // The last position is the one before the document's closing paragraph mark.
    return std::max(0, document.characterCount() - 1);
}

int positionAt(const QTextDocument &document, QPointF point)
{
    // Outside the text the height alone decides: a point below the last line gives the end,
    // however far left it is.
    if (point.y() < 0)
        return 0;
    if (point.y() >= document.size().height())
        return endPosition(document);
    // hitTest() gives -1 when it finds no position, which the clamp turns into 0.
    const int position = document.documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::clamp(position, 0, endPosition(document));
}

QString textBetween(const QTextDocument &document, int from, int to)
{
    const int end = endPosition(document);
    const int start = std::clamp(std::min(from, to), 0, end);
    const int stop = std::clamp(std::max(from, to), 0, end);
    if (start == stop)
        return {};
    if (start == 0 && stop == end)
        return document.toPlainText();
    // QTextCursor asks for a non-const document; this cursor only selects and reads.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(start);
    // Without KeepAnchor the anchor would move along and nothing would be selected.
    cursor.setPosition(stop, QTextCursor::KeepAnchor);
    // A cursor's own text holds paragraph separators; the fragment's plain text has line breaks.
    return cursor.selection().toPlainText();
}

void draw(QPainter &painter, const QTextDocument &document, const QPalette &palette, const QColor &text,
          std::pair<int, int> marked)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette;
    context.palette.setColor(QPalette::Text, text);
    // A list's marker in the selection is drawn with these.
    context.palette.setColor(QPalette::Highlight, SelectableText::kSelectionColor);
    context.palette.setColor(QPalette::HighlightedText, text);
    context.clip = painter.clipBoundingRect();
    const int start = std::min(marked.first, marked.second);
    const int stop = std::max(marked.first, marked.second);
    if (start != stop) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(const_cast<QTextDocument *>(&document));
        selection.cursor.setPosition(std::clamp(start, 0, endPosition(document)));
        selection.cursor.setPosition(std::clamp(stop, 0, endPosition(document)), QTextCursor::KeepAnchor);
        // Only the background is set, so marked characters keep their own colours.
        selection.format.setBackground(SelectableText::kSelectionColor);
        context.selections.append(selection);
    }
    document.documentLayout()->draw(&painter, context);
}

} // namespace dravik::selectable_text
