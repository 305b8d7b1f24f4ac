#include "ui/kit/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace dravik {

namespace {

// A painter's mark between the variants of a text of several lengths.
constexpr QChar kLengthVariantSeparator(0x9c);
// The widths whose sizes are kept; a label is asked about a handful.
constexpr qsizetype kKeptSizes = 16;

// The text as a painter lays it out: a line break starts a new line, a carriage return is a space.
QString laidOutText(QString text)
{
    for (QChar &character : text) {
        if (character == '\n')
            character = QChar::LineSeparator;
        else if (character == '\r')
            character = ' ';
    }
    return text;
}

} // namespace

void WrappedText::setText(const QString &text)
{
    // Sharing the same data is the common case: a label hands back the string it was given.
    if (text.constData() == m_text.constData() && text.size() == m_text.size())
        return;
    if (text == m_text)
        return;
    m_text = text;
    m_handlesText =
        !text.isEmpty() && !text.contains(kLengthVariantSeparator) && !text.contains('\t') && !text.isRightToLeft();
    drop();
}

void WrappedText::setFont(const QFont &font)
{
    if (font == m_font && font.resolveMask() == m_font.resolveMask())
        return;
    m_font = font;
    drop();
}

void WrappedText::drop()
{
    m_layout.reset();
    m_lines = {};
    m_sizes.clear();
}

const WrappedText::Lines &WrappedText::layOut(int width) const
{
    if (m_layout && m_lines.width == width)
        return m_lines;
    if (!m_layout) {
        m_layout = std::make_unique<QTextLayout>(laidOutText(m_text), m_font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        m_layout->setTextOption(option);
        m_layout->setCacheEnabled(true);
    }
    m_lines = {.width = width};
    if (m_text.isEmpty()) {
        m_lines.height = QFontMetricsF(m_font).height();
        return m_lines;
    }
    // Lines start on whole pixels and are a leading apart.
    const qreal leading = QFontMetricsF(m_font).leading();
    qreal height = -leading;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(std::max(0, width));
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        m_lines.naturalWidth = std::max(m_lines.naturalWidth, line.naturalTextWidth());
    }
    m_layout->endLayout();
    m_lines.height = height;
    return m_lines;
}

QSize WrappedText::boundingSize(int width) const
{
    if (const auto found = m_sizes.constFind(width); found != m_sizes.cend())
        return *found;
    const Lines &lines = layOut(width);
    const QSize size = QRectF(0, 0, lines.naturalWidth, lines.height).toAlignedRect().size();
    if (m_sizes.size() >= kKeptSizes)
        m_sizes.clear();
    m_sizes.insert(width, size);
    return size;
}

void WrappedText::draw(QPainter &painter, const QRect &area, Qt::Alignment alignment, const QRect &exposed) const
{
    if (m_text.isEmpty())
        return;
    const Lines &lines = layOut(area.width());
    qreal top = 0;
    if (alignment & Qt::AlignBottom)
        top = area.height() - lines.height;
    else if (alignment & Qt::AlignVCenter)
        top = (area.height() - lines.height) / 2;
    const QPointF origin(area.left(), area.top() + top);
    const bool clipped = !QRectF(area).contains(QRectF(origin, QSizeF(lines.naturalWidth, lines.height)));
    if (clipped) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
    }
    // The first line that reaches into the exposed rectangle, found by halving; lines are in order down.
    const qreal from = exposed.top() - origin.y();
    int first = 0;
    for (int count = m_layout->lineCount(); count > 0;) {
        const int half = count / 2;
        const QTextLine line = m_layout->lineAt(first + half);
        if (line.y() + line.height() < from) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    const qreal to = exposed.bottom() + 1 - origin.y();
    for (int index = first; index < m_layout->lineCount(); ++index) {
        const QTextLine line = m_layout->lineAt(index);
        if (line.y() > to)
            break;
        const qreal left = alignment & Qt::AlignHCenter ? (area.width() - line.horizontalAdvance()) / 2 : 0;
        line.draw(&painter, origin + QPointF(left, 0));
    }
    if (clipped)
        painter.restore();
}

} // namespace dravik
