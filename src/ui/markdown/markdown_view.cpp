#include "ui/markdown/markdown_view.h"

#include "base/async.h"
#include "ui/kit/theme.h"
#include "ui/markdown/markdown_builder.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>

#include <cmath>

namespace dravik {

namespace {

// Below this a message's Markdown would wrap every word.
constexpr int kMinimumWidth = 48;
// Past this many characters the smallest size is one line high rather than measured.
constexpr qsizetype kMeasuredMinimumLength = 10'000;
// The focus ring stands this far off a link's text.
constexpr qreal kRingGap = 2;
// A long text whose width can't be bounded cheaply takes whatever width it is given, up to this.
constexpr int kUnboundedWidth = 1 << 20;
// Past this many characters of short blocks a long text's width is no longer bounded by measuring them.
constexpr qsizetype kLongestMeasuredText = 4'000;
// Added to the bound, as fractions of a pixel add up differently in a line laid out than in a sum of advances.
constexpr int kBoundSlack = 2;

// The most that the document's blocks can need unwrapped, from each fragment's width at its own font, without laying
// the document out; nothing when that takes more than measuring a few short blocks, or when a table, a code block or
// a list could need more.
std::optional<qreal> widestBound(const QTextDocument &document, qsizetype &measured)
{
    qreal widest = 0;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            return std::nullopt;
        const QTextBlock block = it.currentBlock();
        measured += block.length();
        if (block.textList() || measured > kLongestMeasuredText)
            return std::nullopt;
        const QTextBlockFormat format = block.blockFormat();
        qreal width = format.leftMargin() + format.rightMargin() + format.textIndent();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QFont font = fragment.fragment().charFormat().font().resolve(document.defaultFont());
            width += QFontMetricsF(font).horizontalAdvance(fragment.fragment().text());
        }
        widest = std::max(widest, width);
    }
    return widest;
}

} // namespace

MarkdownView::MarkdownView(const QString &source, QWidget *parent)
    : MarkdownView(source, kLongestLaidOutAtOnce, parent)
{
}

MarkdownView::MarkdownView(const QString &source, qsizetype longestLaidOutAtOnce, QWidget *parent)
    : QWidget(parent)
    , m_longestLaidOutAtOnce(longestLaidOutAtOnce)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setSource(source);
}

void MarkdownView::setSource(const QString &source)
{
    if (!m_pieces.empty() && source == m_source)
        return;
    m_source = source;
    m_pieces.clear();
    m_heights.clear();
    m_standIn.reset();
    m_wanted.reset();
    if (source.size() > m_longestLaidOutAtOnce) {
        for (auto &document : MarkdownDocument::pieces(source, kPieceLength))
            m_pieces.push_back({.document = std::move(document)});
        for (std::size_t index = 1; index < m_pieces.size(); ++index) {
            const Piece &before = m_pieces[index - 1];
            m_pieces[index].start = before.start + before.document->characterCount();
        }
        // The unwrapped layout that would tell the natural width costs as much as a few wrapped ones.
        qsizetype measured = 0;
        qreal widest = 0;
        for (const Piece &piece : m_pieces) {
            const std::optional<qreal> width = widestBound(*piece.document, measured);
            widest = width ? std::max(widest, *width) : kUnboundedWidth;
            if (!width)
                break;
        }
        m_naturalWidth = static_cast<int>(std::ceil(widest)) + kBoundSlack;
    } else {
        m_pieces.push_back({.document = std::make_unique<MarkdownDocument>(source)});
        QTextDocument &document = *m_pieces.front().document;
        document.setTextWidth(-1);
        m_naturalWidth = static_cast<int>(std::ceil(document.idealWidth()));
        // Unwrapped, the text is as tall as at its natural width: that height costs no second layout.
        m_heights.insert(m_naturalWidth, static_cast<int>(std::ceil(document.size().height())));
    }
    collectLinks();
    setAccessibleName(plainText());
    updateGeometry();
    update();
}

QString MarkdownView::plainText() const
{
    QStringList texts;
    for (const Piece &piece : m_pieces)
        texts.append(pieceText(piece, piece.document->toPlainText()));
    return texts.join('\n');
}

// A piece's text from its start, without the empty block that a piece beginning with a table or code keeps before
// it, which the one document doesn't have.
QString MarkdownView::pieceText(const Piece &piece, QString text) const
{
    if (&piece == &m_pieces.front() || !text.startsWith('\n'))
        return text;
    auto it = piece.document->rootFrame()->begin();
    const bool emptyFirst = !it.atEnd() && it.currentBlock().isValid() && it.currentBlock().length() == 1;
    ++it;
    return emptyFirst && !it.atEnd() && it.currentFrame() ? text.sliced(1) : text;
}

void MarkdownView::layOutPiece(Piece &piece, int width) const
{
    if (piece.width == width)
        return;
    piece.document->setTextWidth(width);
    piece.height = piece.document->size().height();
    piece.width = width;
}

void MarkdownView::layOut(int width) const
{
    if (!inPieces())
        layOutPiece(m_pieces.front(), textWidth(width));
}

int MarkdownView::heightForWidth(int width) const
{
    const int key = textWidth(width);
    if (const auto found = m_heights.find(key); found != m_heights.end())
        return *found;
    if (inPieces())
        return longHeight(key);
    layOut(key);
    const int height = static_cast<int>(std::ceil(m_pieces.front().height));
    m_heights.insert(key, height);
    return height;
}

// Whole when every piece is laid out at the width; otherwise what stands in, while the pieces are laid out.
int MarkdownView::longHeight(int width) const
{
    qreal top = 0;
    bool whole = true;
    for (Piece &piece : m_pieces) {
        whole = whole && piece.width == width;
        if (!whole)
            break;
        piece.top = top + piece.document->gapAbove();
        top = piece.top + piece.height;
    }
    if (whole) {
        const int height = static_cast<int>(std::ceil(top));
        m_heights.insert(width, height);
        m_standIn = height;
        return height;
    }
    if (!m_standIn) {
        layOutPiece(m_pieces.front(), width);
        m_standIn = static_cast<int>(std::ceil(m_pieces.front().height));
    }
    // The first width asked for is laid out; after that, only the width the view is shown at, so that a container
    // that asks about other widths doesn't lay the pieces out back and forth.
    if (m_heights.isEmpty() && !m_layingOut)
        want(width);
    return *m_standIn;
}

void MarkdownView::want(int width) const
{
    m_wanted = width;
    if (std::exchange(m_layingOut, true))
        return;
    // Measuring is asked of a const view; the layout it starts runs on the view itself.
    auto *self = const_cast<MarkdownView *>(this);
    QMetaObject::invokeMethod(self, [self] { self->layOutWanted(); }, Qt::QueuedConnection);
}

// One piece a turn, of the width wanted last: a resize that passes through many widths lays out few of them.
Task<> MarkdownView::layOutWanted()
{
    while (const std::optional<int> width = m_wanted) {
        const auto laidOut = [&](const Piece &piece) { return piece.width == *width; };
        if (const auto next = std::ranges::find_if_not(m_pieces, laidOut); next != m_pieces.end()) {
            layOutPiece(*next, *width);
            if (!std::all_of(next, m_pieces.end(), laidOut)) {
                co_await nextTurn();
                continue;
            }
        }
        m_wanted.reset();
        longHeight(*width);
        // The container measures this again, and the list keeps the reading position meanwhile.
        updateGeometry();
        update();
    }
    m_layingOut = false;
}

QSize MarkdownView::sizeHint() const
{
    // A long text is seldom shown at its natural width: it isn't laid out there only to say how tall it would be.
    if (inPieces()) {
        const auto found = m_heights.find(m_naturalWidth);
        return {m_naturalWidth, found != m_heights.end() ? *found : m_standIn.value_or(fontMetrics().height())};
    }
    return {m_naturalWidth, heightForWidth(m_naturalWidth)};
}

QSize MarkdownView::minimumSizeHint() const
{
    const int width = std::min(m_naturalWidth, kMinimumWidth);
    // A long text is not laid out once more at its narrowest only to say how tall it would be there.
    if (m_source.size() > kMeasuredMinimumLength || inPieces())
        return {width, fontMetrics().height()};
    return {width, heightForWidth(width)};
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(width());
    layOutShownWidth();
}

// The pieces are laid out at the width shown, if they aren't already or being so.
void MarkdownView::layOutShownWidth() const
{
    const int key = textWidth(width());
    const bool shown = std::ranges::all_of(m_pieces, [key](const Piece &piece) { return piece.width == key; });
    if (inPieces() && !shown && !(m_layingOut && m_wanted == key))
        want(key);
}

void MarkdownView::paintEvent(QPaintEvent *event)
{
    const int key = textWidth(width());
    layOut(key);
    layOutShownWidth();
    QPainter painter(this);
    // Only the blocks in the exposed part are drawn: a long message scrolls past a screenful at a time.
    const QRect exposed = event->rect() & rect();
    painter.setClipRect(exposed);
    qreal top = 0;
    for (Piece &piece : m_pieces) {
        // Pieces below one not yet laid out at this width wait for it.
        if (piece.width != key || top > exposed.bottom())
            break;
        piece.top = top + piece.document->gapAbove();
        top = piece.top + piece.height;
        if (top < exposed.top())
            continue;
        painter.save();
        painter.translate(0, piece.top);
        const std::pair marked(m_marked.first - piece.start, m_marked.second - piece.start);
        selectable_text::draw(painter, *piece.document, palette(), theme::kText, marked);
        painter.restore();
    }
    if (m_focusedLink >= 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRectF &area : linkRects(m_links[m_focusedLink]))
            theme::paintFocusRing(painter, area, theme::kRadiusSmall / 2);
    }
}

const MarkdownView::Piece &MarkdownView::pieceOf(int position) const
{
    const auto after = std::ranges::upper_bound(m_pieces, position, {}, &Piece::start);
    return after == m_pieces.begin() ? *after : *std::prev(after);
}

// Of the pieces laid out at the width from the top, the one that holds the height, or the last.
const MarkdownView::Piece *MarkdownView::pieceAt(int width, qreal y) const
{
    const int key = textWidth(width);
    const Piece *found = nullptr;
    qreal top = 0;
    for (Piece &piece : m_pieces) {
        if (piece.width != key)
            break;
        // The one document gives the upper half of a gap to the block above it.
        if (found && y < top + piece.document->gapAbove() / 2)
            break;
        piece.top = top + piece.document->gapAbove();
        found = &piece;
        top = piece.top + piece.height;
    }
    return found;
}

int MarkdownView::positionAt(QPoint point) const
{
    layOut(width());
    const Piece *piece = pieceAt(width(), point.y());
    if (!piece)
        return 0;
    const int local = selectable_text::positionAt(*piece->document, QPointF(point) - QPointF(0, piece->top));
    return piece->start + local;
}

int MarkdownView::endPosition() const
{
    const Piece &last = m_pieces.back();
    return last.start + selectable_text::endPosition(*last.document);
}

// A piece's text ends where the next begins, as a paragraph does.
QString MarkdownView::textBetween(int from, int to) const
{
    if (!inPieces())
        return selectable_text::textBetween(document(), from, to);
    const int start = std::min(from, to);
    const int stop = std::max(from, to);
    QStringList texts;
    for (const Piece &piece : m_pieces) {
        const int end = selectable_text::endPosition(*piece.document);
        if (piece.start > stop)
            break;
        if (piece.start + end < start)
            continue;
        const QString text = selectable_text::textBetween(*piece.document, start - piece.start, stop - piece.start);
        texts.append(start <= piece.start ? pieceText(piece, text) : text);
    }
    return texts.join('\n');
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
    const Piece *piece = pieceAt(width(), point.y());
    if (!piece)
        return {};
    return piece->document->documentLayout()->anchorAt(QPointF(point) - QPointF(0, piece->top));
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
    for (const Piece &piece : m_pieces) {
        for (auto block = piece.document->begin(); block != piece.document->end(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const auto fragment = it.fragment();
                const QString target = fragment.charFormat().anchorHref();
                if (!fragment.charFormat().isAnchor() || target.isEmpty())
                    continue;
                const int start = piece.start + fragment.position();
                const int end = start + fragment.length();
                if (!m_links.isEmpty() && m_links.last().end == start && m_links.last().target == target)
                    m_links.last().end = end;
                else
                    m_links.append({start, end, target});
            }
        }
    }
    setFocusPolicy(m_links.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
}

// One rectangle for each line that the link runs over; none while its piece isn't laid out at this width. A link
// lies within one piece, as it lies within one block.
QList<QRectF> MarkdownView::linkRects(const Link &link) const
{
    layOut(width());
    QList<QRectF> areas;
    const Piece &piece = pieceOf(link.start);
    if (piece.width != textWidth(width()))
        return areas;
    const auto *layout = piece.document->documentLayout();
    for (int position = link.start - piece.start; position < link.end - piece.start;) {
        const QTextBlock block = piece.document->findBlock(position);
        const QPointF origin = layout->blockBoundingRect(block).topLeft() + QPointF(0, piece.top);
        const int inBlock = position - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            break;
        const int lineEnd = std::min(link.end - piece.start - block.position(), line.textStart() + line.textLength());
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
