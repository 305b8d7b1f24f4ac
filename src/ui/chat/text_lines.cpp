/*
 * Wraps a plain text paragraph by paragraph and records where each line starts in the whole text
 * and how far down it sits. A long text can be cut with parts, each part broken separately, and
 * the results joined with append in the text's order. Line tops never decrease, which the binary
 * search in lineAt relies on.
 */
#include "ui/chat/text_lines.h"

#include <QTextLayout>

#include <algorithm>

namespace dravik {

TextLines TextLines::breakText(const QString &text, const QFont &font, qreal width, Limits limits)
{
    TextLines result;
    QTextOption option;
    // As a message's text wraps: a long address or a run of Chinese breaks where it must, not only between words.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qsizetype start = 0;
    while (true) {
        // A line break at the very end leaves one more, empty paragraph, which still gets a line;
        // so does an empty text.
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QString paragraph = text.sliced(start, end - start);
        const bool rightToLeft = paragraph.isRightToLeft();
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        qreal paragraphWidth = 0;
        int lineCount = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            result.m_lines.append(
                {start + line.textStart(), line.textLength(), result.m_height, line.height(), rightToLeft});
            result.m_height += line.height();
            paragraphWidth += line.naturalTextWidth();
            ++lineCount;
            const bool cancelled = limits.cancelled && limits.cancelled->load(std::memory_order_relaxed);
            // Tested after the line is stored, so even a cancelled run returns at least one line.
            // The result counts as complete if the limit fell exactly on the text's last line.
            if (cancelled || result.m_lines.size() >= limits.lines) {
                layout.endLayout();
                result.m_complete = end >= text.size() && line.textStart() + line.textLength() >= paragraph.size();
                result.m_naturalWidth = std::max(result.m_naturalWidth, paragraphWidth);
                result.m_wrapped = result.m_wrapped || lineCount > 1;
                return result;
            }
        }
        layout.endLayout();
        result.m_naturalWidth = std::max(result.m_naturalWidth, paragraphWidth);
        result.m_wrapped = result.m_wrapped || lineCount > 1;
        if (end >= text.size())
            return result;
        start = end + 1;
    }
}

QStringList TextLines::parts(const QString &text, qsizetype count)
{
    QStringList parts;
    // With 1000 units and a count of 4, each part runs on from 250 units to the next line break. A
    // long paragraph is never cut, so there may be fewer parts. The break between two parts
    // belongs to neither: the next one starts at the previous start plus its length plus 1.
    const qsizetype size = std::max<qsizetype>(1, text.size() / std::max<qsizetype>(1, count));
    qsizetype start = 0;
    while (parts.size() + 1 < count && start + size < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start + size);
        if (end < 0)
            break;
        parts.append(text.sliced(start, end - start));
        start = end + 1;
    }
    parts.append(text.sliced(start));
    return parts;
}

void TextLines::append(const TextLines &next, qsizetype start)
{
    for (TextLine line : next.m_lines) {
        // The part counted from its own beginning, so both its text positions and its tops are
        // shifted.
        line.start += start;
        line.top += m_height;
        m_lines.append(line);
    }
    m_height += next.m_height;
    m_naturalWidth = std::max(m_naturalWidth, next.m_naturalWidth);
    m_wrapped = m_wrapped || next.m_wrapped;
    m_complete = m_complete && next.m_complete;
}

qsizetype TextLines::lineAt(qreal y) const
{
    if (m_lines.isEmpty())
        return -1;
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), y,
                                        [](qreal at, const TextLine &line) { return at < line.top; });
    return std::max<qsizetype>(0, after - m_lines.begin() - 1);
}

QFont unsharedFont(const QFont &font)
{
    QFont copy(font);
    // A setter that changes something gives the copy data of its own; the second one puts the value back.
    copy.setKerning(!font.kerning());
    copy.setKerning(font.kerning());
    return copy;
}

} // namespace dravik
