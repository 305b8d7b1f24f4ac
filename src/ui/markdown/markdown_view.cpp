#include "ui/markdown/markdown_view.h"

#include "ui/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace dravik {

namespace {

// Below this a message's Markdown would wrap every word.
constexpr int kMinimumWidth = 48;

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
    return {width, heightForWidth(width)};
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(width());
}

void MarkdownView::paintEvent(QPaintEvent *)
{
    layOut(width());
    QPainter painter(this);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, theme::kText);
    context.clip = rect();
    m_document->documentLayout()->draw(&painter, context);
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
