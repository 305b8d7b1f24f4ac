#include "ui/markdown/markdown_view.h"

#include "ui/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

#include <cmath>

namespace dravik {

namespace {

// Below this a message's Markdown would wrap every word.
constexpr int kMinimumWidth = 48;
// Past this many characters the smallest size is one line high rather than measured.
constexpr qsizetype kMeasuredMinimumLength = 10'000;
// The focus ring stands this far off a link's text.
constexpr qreal kRingGap = 2;

} // namespace

MarkdownView::MarkdownView(const QString &source, QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSource(source);
}

void MarkdownView::setSource(const QString &source)
{
    if (m_document && source == m_source)
        return;
    m_source = source;
    m_document = std::make_unique<MarkdownDocument>(source);
    m_document->setTextWidth(-1);
    m_naturalWidth = static_cast<int>(std::ceil(m_document->idealWidth()));
    m_heights.clear();
    // Unwrapped, the text is as tall as at its natural width: that height costs no second layout.
    m_heights.insert(m_naturalWidth, static_cast<int>(std::ceil(m_document->size().height())));
    collectLinks();
    setAccessibleName(plainText());
    updateGeometry();
    update();
}

QString MarkdownView::plainText() const
{
    return m_document->toPlainText();
}

void MarkdownView::layOut(int width) const
{
    const qreal textWidth = std::min(width, m_naturalWidth);
    if (m_document->textWidth() != textWidth)
        m_document->setTextWidth(textWidth);
}

int MarkdownView::heightForWidth(int width) const
{
    const int key = std::min(width, m_naturalWidth);
    if (const auto found = m_heights.find(key); found != m_heights.end())
        return *found;
    layOut(key);
    const int height = static_cast<int>(std::ceil(m_document->size().height()));
    m_heights.insert(key, height);
    return height;
}

QSize MarkdownView::sizeHint() const
{
    return {m_naturalWidth, heightForWidth(m_naturalWidth)};
}

QSize MarkdownView::minimumSizeHint() const
{
    const int width = std::min(m_naturalWidth, kMinimumWidth);
    // A long text is not laid out once more at its narrowest only to say how tall it would be there.
    if (m_source.size() > kMeasuredMinimumLength)
        return {width, fontMetrics().height()};
    return {width, heightForWidth(width)};
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(width());
}

void MarkdownView::paintEvent(QPaintEvent *event)
{
    layOut(width());
    QPainter painter(this);
    // Only the blocks in the exposed part are drawn: a long message scrolls past a screenful at a time.
    painter.setClipRect(event->rect() & rect());
    selectable_text::draw(painter, *m_document, palette(), theme::kText, m_marked);
    if (m_focusedLink >= 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRectF &area : linkRects(m_links[m_focusedLink]))
            theme::paintFocusRing(painter, area, theme::kRadiusSmall / 2);
    }
}

int MarkdownView::positionAt(QPoint point) const
{
    layOut(width());
    return selectable_text::positionAt(*m_document, point);
}

int MarkdownView::endPosition() const
{
    return selectable_text::endPosition(*m_document);
}

QString MarkdownView::textBetween(int from, int to) const
{
    return selectable_text::textBetween(*m_document, from, to);
}

void MarkdownView::setMarked(int from, int to)
{
    const std::pair marked = from == to ? std::pair(0, 0) : std::pair(std::min(from, to), std::max(from, to));
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

QString MarkdownView::linkAt(const QPoint &point) const
{
    layOut(width());
    return m_document->documentLayout()->anchorAt(point);
}

void MarkdownView::mousePressEvent(QMouseEvent *event)
{
    m_pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : QString();
    if (m_pressedLink.isEmpty())
        QWidget::mousePressEvent(event);
}

void MarkdownView::mouseReleaseEvent(QMouseEvent *event)
{
    const QString pressed = std::exchange(m_pressedLink, QString());
    if (pressed.isEmpty() || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (linkAt(event->position().toPoint()) == pressed && m_onLink)
        m_onLink(pressed);
}

void MarkdownView::mouseMoveEvent(QMouseEvent *event)
{
    const bool overLink = !linkAt(event->position().toPoint()).isEmpty();
    setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

} // namespace dravik

namespace dravik {

// Links with a target, in reading order; the fragments of one link make one entry.
void MarkdownView::collectLinks()
{
    m_links.clear();
    m_focusedLink = -1;
    for (auto block = m_document->begin(); block != m_document->end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const auto fragment = it.fragment();
            const QString target = fragment.charFormat().anchorHref();
            if (!fragment.charFormat().isAnchor() || target.isEmpty())
                continue;
            const int end = fragment.position() + fragment.length();
            if (!m_links.isEmpty() && m_links.last().end == fragment.position() && m_links.last().target == target)
                m_links.last().end = end;
            else
                m_links.append({fragment.position(), end, target});
        }
    }
    setFocusPolicy(m_links.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
}

// One rectangle for each line that the link runs over.
QList<QRectF> MarkdownView::linkRects(const Link &link) const
{
    layOut(width());
    QList<QRectF> areas;
    const auto *layout = m_document->documentLayout();
    for (int position = link.start; position < link.end;) {
        const QTextBlock block = m_document->findBlock(position);
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const int inBlock = position - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            break;
        const int lineEnd = std::min(link.end - block.position(), line.textStart() + line.textLength());
        const qreal left = line.cursorToX(inBlock);
        const qreal right = line.cursorToX(lineEnd);
        const QRectF area(origin.x() + left, origin.y() + line.y(), right - left, line.height());
        areas.append(area.adjusted(-kRingGap, 0, kRingGap, 0) & QRectF(rect()).adjusted(1, 1, -1, -1));
        position = block.position() + std::max(lineEnd, inBlock + 1);
    }
    return areas;
}

QString MarkdownView::focusedLink() const
{
    return m_focusedLink >= 0 ? m_links[m_focusedLink].target : QString();
}

void MarkdownView::focusInEvent(QFocusEvent *event)
{
    if (!m_links.isEmpty())
        m_focusedLink = event->reason() == Qt::BacktabFocusReason ? m_links.size() - 1 : 0;
    update();
    QWidget::focusInEvent(event);
}

void MarkdownView::focusOutEvent(QFocusEvent *event)
{
    m_focusedLink = -1;
    update();
    QWidget::focusOutEvent(event);
}

// Tab goes on to the next link, and past the last one to the next control.
bool MarkdownView::focusNextPrevChild(bool next)
{
    const qsizetype moved = m_focusedLink + (next ? 1 : -1);
    if (hasFocus() && m_focusedLink >= 0 && moved >= 0 && moved < m_links.size()) {
        m_focusedLink = moved;
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void MarkdownView::keyPressEvent(QKeyEvent *event)
{
    const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (!opens || m_focusedLink < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_onLink)
        m_onLink(m_links[m_focusedLink].target);
}

} // namespace dravik
