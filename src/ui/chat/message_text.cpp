#include "ui/chat/message_text.h"

#include "platform/clipboard.h"
#include "ui/chat/long_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace dravik {

namespace {

// Below this a message's text would wrap every word.
constexpr int kMinimumWidth = 48;

} // namespace

MessageText::MessageText(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setObjectName("message-text");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::IBeamCursor);
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    QTextOption option;
    // A long address or a run of Chinese breaks where it must, not only between words.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    setFont(theme::font(theme::TextStyle::Body));
    showText(text);
}

QString MessageText::text() const
{
    return m_long ? m_long->text() : m_document.toPlainText();
}

void MessageText::setText(const QString &text)
{
    if (text == this->text())
        return;
    m_marked = {};
    m_pressedAt = -1;
    showText(text);
}

void MessageText::showText(const QString &text)
{
    delete std::exchange(m_long, nullptr);
    if (text.size() > kLongestDocument) {
        m_document.clear();
        m_long = new LongText(text, font(), this);
        // Its lines arrived: the container measures this again, and the list keeps the reading position meanwhile.
        connect(m_long, &LongText::laidOut, this, [this] {
            updateGeometry();
            update();
        });
    } else {
        m_document.setPlainText(text);
    }
    setAccessibleName(text);
    measure();
}

void MessageText::measure()
{
    m_heights.clear();
    m_naturalWidth = 0;
    if (!m_long) {
        m_document.setDefaultFont(font());
        m_document.setTextWidth(-1);
        m_naturalWidth = static_cast<int>(std::ceil(m_document.idealWidth()));
        // Unwrapped, the text is as tall as at its natural width: that height costs no second layout.
        m_heights.insert(m_naturalWidth, static_cast<int>(std::ceil(m_document.size().height())));
    }
    updateGeometry();
    update();
}

bool MessageText::isLaidOut() const
{
    return !m_long || !m_long->layingOut();
}

void MessageText::layOut(int width) const
{
    if (m_long)
        return;
    const qreal textWidth = std::min(width, m_naturalWidth);
    if (m_document.textWidth() != textWidth)
        m_document.setTextWidth(textWidth);
}

int MessageText::heightForWidth(int width) const
{
    if (m_long)
        return m_long->heightForWidth(width);
    const int key = std::min(width, m_naturalWidth);
    if (const auto found = m_heights.find(key); found != m_heights.end())
        return *found;
    layOut(key);
    const int height = static_cast<int>(std::ceil(m_document.size().height()));
    m_heights.insert(key, height);
    return height;
}

QSize MessageText::sizeHint() const
{
    // Asks for no lines of a long text: it is seldom shown at its natural width.
    if (m_long)
        return {m_long->naturalWidth(), m_long->naturalHeight()};
    return {m_naturalWidth, heightForWidth(m_naturalWidth)};
}

QSize MessageText::minimumSizeHint() const
{
    // A long text is never shown at its smallest width: it isn't laid out there only to say how tall it would be.
    if (m_long)
        return {std::min(m_long->naturalWidth(), kMinimumWidth), fontMetrics().height()};
    const int width = std::min(m_naturalWidth, kMinimumWidth);
    return {width, heightForWidth(width)};
}

int MessageText::positionAt(QPoint point) const
{
    if (m_long)
        return m_long->positionAt(width(), point);
    layOut(width());
    return selectable_text::positionAt(m_document, point);
}

int MessageText::endPosition() const
{
    if (m_long)
        return int(m_long->text().size());
    return selectable_text::endPosition(m_document);
}

QString MessageText::textBetween(int from, int to) const
{
    if (!m_long)
        return selectable_text::textBetween(m_document, from, to);
    const qsizetype end = m_long->text().size();
    const qsizetype start = std::clamp<qsizetype>(std::min(from, to), 0, end);
    const qsizetype stop = std::clamp<qsizetype>(std::max(from, to), 0, end);
    return m_long->text().sliced(start, stop - start);
}

void MessageText::setMarked(int from, int to)
{
    const std::pair marked = from == to ? std::pair(0, 0) : std::pair(std::min(from, to), std::max(from, to));
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void MessageText::paintEvent(QPaintEvent *event)
{
    layOut(width());
    QPainter painter(this);
    // Only the lines in the exposed part are drawn: a long message scrolls past a screenful at a time.
    const QRect exposed = event->rect() & rect();
    painter.setClipRect(exposed);
    if (m_long)
        m_long->draw(painter, width(), exposed, m_color, m_marked);
    else
        selectable_text::draw(painter, m_document, palette(), m_color, m_marked);
}

void MessageText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut(width());
}

void MessageText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // A long text is laid out anew in the new font.
    if (m_long)
        showText(text());
    else
        measure();
}

void MessageText::selectItself(std::shared_ptr<Clipboard> clipboard)
{
    m_selectsItself = true;
    m_clipboard = std::move(clipboard);
    setFocusPolicy(Qt::ClickFocus);
}

void MessageText::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectsItself || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedAt = positionAt(event->position().toPoint());
    setMarked(m_pressedAt, m_pressedAt);
}

void MessageText::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selectsItself || m_pressedAt < 0 || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    setMarked(m_pressedAt, positionAt(event->position().toPoint()));
}

void MessageText::keyPressEvent(QKeyEvent *event)
{
    if (!m_selectsItself) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        setMarked(0, endPosition());
    } else if (event->matches(QKeySequence::Copy)) {
        if (m_clipboard && !selectedText().isEmpty())
            m_clipboard->setText(selectedText());
    } else {
        QWidget::keyPressEvent(event);
    }
}

} // namespace dravik
