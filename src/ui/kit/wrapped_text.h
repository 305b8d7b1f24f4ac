// A plain text broken into lines at a width exactly as a word-wrapping painter breaks it, but shaped once and laid
// out once per width: every size query and paint at that width reuse the same lines, and a paint draws only the
// lines it exposes. Long texts, such as a message of a megabyte, stay cheap to measure and scroll past.
#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace dravik {

class WrappedText {
public:
    // Sets what is laid out; a change drops what was laid out before.
    void setText(const QString &text);
    void setFont(const QFont &font);
    const QString &text() const { return m_text; }

    // Whether the text is broken and drawn as a painter's word wrap would: a text of several length variants, one
    // with tabs to expand, or one that reads right to left, is left to the painter.
    bool handlesText() const { return m_handlesText; }

    // The bounding size of the text broken at this width, as a painter measures it within a rectangle of this
    // width that is placed on whole pixels.
    QSize boundingSize(int width) const;
    // Draws the text wrapped within the area, aligned in it as the flags say (left or centred across, any way
    // down), only the lines that meet the exposed rectangle.
    void draw(QPainter &painter, const QRect &area, Qt::Alignment alignment, const QRect &exposed) const;

private:
    struct Lines {
        int width = -1;
        qreal naturalWidth = 0;
        qreal height = 0;
    };

    QString m_text;
    bool m_handlesText = true;
    QFont m_font;
    // Shaped once for each text and font; broken again only when the width changes.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable Lines m_lines;
    mutable QHash<int, QSize> m_sizes;

    void drop();
    const Lines &layOut(int width) const;
};

} // namespace dravik
