#include "ui/kit/label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

namespace dravik {

namespace {

// Past this many characters a wrapped text's smallest size is not measured by breaking it everywhere and nowhere,
// which would lay it out twice more: it is a line high and two of the font's widest characters wide.
constexpr qsizetype kMeasuredMinimumLength = 10'000;

} // namespace

Label::Label(const QString &text, theme::TextStyle style, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setText(text);
    setTextStyle(style);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The colour is the label's own wherever it stands: inside a scroll area's viewport Qt would otherwise draw it
    // in the text colour of an input's ground.
    setForegroundRole(QPalette::WindowText);
    updateColor();
}

void Label::setTextStyle(theme::TextStyle style)
{
    setFont(theme::font(style));
}

void Label::setColor(const QColor &color)
{
    m_color = color;
    updateColor();
}

void Label::setWrapping(bool wrapping)
{
    setWordWrap(wrapping);
    // A policy of its own would drop the height for width that word wrap gave the label.
    QSizePolicy policy(QSizePolicy::Preferred, wrapping ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wrapping);
    setSizePolicy(policy);
    updateGeometry();
}

void Label::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    setWrapping(true);
    updateGeometry();
    update();
}

int Label::heightForWidth(int width) const
{
    const int all = laysOutItself() ? wrappedSize(width).height() : QLabel::heightForWidth(width);
    if (m_maximumLines == 0)
        return all;
    const QMargins margins = contentsMargins();
    return std::min(all, m_maximumLines * fontMetrics().lineSpacing() + margins.top() + margins.bottom());
}

bool Label::isElided() const
{
    if (wordWrap())
        return false;
    return fontMetrics().horizontalAdvance(oneLine()) > contentsRect().width();
}

QString Label::oneLine() const
{
    // A name with line breaks in it still takes one line.
    QString line = text();
    line.replace('\r', ' ')
        .replace('\n', ' ')
        .replace(QChar::LineSeparator, ' ')
        .replace(QChar::ParagraphSeparator, ' ');
    return line;
}

bool Label::laysOutItself() const
{
    constexpr auto kSelects = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    return wordWrap() && textFormat() == Qt::PlainText && !(textInteractionFlags() & kSelects) &&
           focusPolicy() == Qt::NoFocus && !buddy() && frameWidth() == 0 && indent() <= 0 &&
           !(alignment() & (Qt::AlignRight | Qt::AlignJustify)) && wrapped().handlesText();
}

const WrappedText &Label::wrapped() const
{
    m_wrapped.setText(text());
    m_wrapped.setFont(font());
    return m_wrapped;
}

// Measures as the label underneath does, with its margins and its tries at narrower widths for a short text.
QSize Label::wrappedSize(int width) const
{
    ensurePolished();
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    const QMargins margins = contentsMargins();
    const QSize around(margins.left() + margins.right() + 2 * margin(),
                       margins.top() + margins.bottom() + 2 * margin());
    const int lineSpacing = fontMetrics().lineSpacing();
    const bool preferred = width < 0;
    if (preferred)
        width = std::min(fontMetrics().averageCharWidth() * 80, maximumWidth());
    width -= around.width();
    QSize bounds = wrapped().boundingSize(width);
    if (preferred && bounds.height() < 4 * lineSpacing && bounds.width() > width / 2)
        bounds = wrapped().boundingSize(width / 2);
    if (preferred && bounds.height() < 2 * lineSpacing && bounds.width() > width / 4)
        bounds = wrapped().boundingSize(width / 4);
    return (bounds + around).expandedTo(minimumSize());
}

QSize Label::sizeHint() const
{
    if (wordWrap())
        return laysOutItself() ? wrappedSize(-1) : QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(oneLine()) + margins.left() + margins.right() + 1,
            fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize Label::minimumSizeHint() const
{
    if (wordWrap() && laysOutItself()) {
        // One line high, and as narrow as breaking everywhere allows.
        const QSize preferred = wrappedSize(-1);
        if (text().size() > kMeasuredMinimumLength) {
            const QMargins margins = contentsMargins();
            return QSize(2 * fontMetrics().maxWidth() + margins.left() + margins.right() + 2 * margin(),
                         std::min(preferred.height(),
                                  fontMetrics().height() + margins.top() + margins.bottom() + 2 * margin()))
                .expandedTo(minimumSize());
        }
        return {wrappedSize(0).width(), std::min(wrappedSize(QWIDGETSIZE_MAX).height(), preferred.height())};
    }
    if (wordWrap())
        return QLabel::minimumSizeHint();
    // A single line may shrink to almost nothing; it elides instead of pushing its neighbours away.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, sizeHint().height()};
}

bool Label::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        theme::showToolTip(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

void Label::paintEvent(QPaintEvent *event)
{
    if (wordWrap() && m_maximumLines > 0) {
        QPainter painter(this);
        paintLines(painter);
        return;
    }
    if (wordWrap() && laysOutItself() && isEnabled()) {
        paintWrapped(event->rect());
        return;
    }
    if (wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    paintOneLine(painter);
}

// Places the line as drawing a single line of text into the area does: its height without leading, centred or
// pushed to the edge by the alignment.
void Label::paintOneLine(QPainter &painter)
{
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QTextLayout &shaped = shapedLine(area.width());
    if (shaped.lineCount() == 0)
        return;
    const QTextLine line = shaped.lineAt(0);
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
    const qreal height = line.ascent() + line.descent();
    const qreal advance = line.horizontalAdvance();
    QPointF position = area.topLeft();
    if (aligned & Qt::AlignBottom)
        position.ry() += area.height() - height;
    else if (aligned & Qt::AlignVCenter)
        position.ry() += (area.height() - height) / 2;
    if (aligned & Qt::AlignRight)
        position.rx() += area.width() - advance;
    else if (aligned & Qt::AlignHCenter)
        position.rx() += (area.width() - advance) / 2;
    line.draw(&painter, position);
}

const QTextLayout &Label::shapedLine(int width)
{
    if (m_line.layout && m_line.width == width && m_line.direction == layoutDirection() && m_line.font == font() &&
        m_line.text == text())
        return *m_line.layout;
    m_line.text = text();
    m_line.font = font();
    m_line.width = width;
    m_line.direction = layoutDirection();
    const QString shown = fontMetrics().elidedText(oneLine(), Qt::ElideRight, width, Qt::TextSingleLine);
    m_line.layout = std::make_unique<QTextLayout>(shown, font(), this);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(m_line.direction);
    m_line.layout->setTextOption(option);
    m_line.layout->setCacheEnabled(true);
    m_line.layout->beginLayout();
    QTextLine line = m_line.layout->createLine();
    line.setLineWidth(std::max(0, width));
    line.setPosition({});
    m_line.layout->endLayout();
    return *m_line.layout;
}

// Paints as the label underneath does: its frame, then the text in the pen of its foreground.
void Label::paintWrapped(const QRect &exposed)
{
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    wrapped().draw(painter, area, alignment(), exposed);
}

void Label::paintLines(QPainter &painter)
{
    const QRect area = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    // A text layout breaks lines only at line separators.
    QString all = text();
    all.replace('\n', QChar::LineSeparator);
    QTextLayout layout(all, font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    while (lines.size() < m_maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        lines.append(line);
    }
    const bool more = layout.createLine().isValid();
    layout.endLayout();

    painter.setPen(palette().color(foregroundRole()));
    int y = area.top();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QTextLine &line = lines[index];
        QString shown = all.mid(line.textStart(), line.textLength());
        if (index + 1 == lines.size() && more) {
            // A last line that ends at a line break is cut all the same.
            const QString ellipsis = QStringLiteral("…");
            shown = metrics.elidedText(all.mid(line.textStart()), Qt::ElideRight, area.width(), Qt::TextSingleLine);
            if (!shown.endsWith(ellipsis))
                shown = metrics.elidedText(all.mid(line.textStart(), line.textLength()).trimmed() + ellipsis,
                                           Qt::ElideRight, area.width(), Qt::TextSingleLine);
        }
        painter.drawText(QRect(area.left(), y, area.width(), metrics.lineSpacing()),
                         static_cast<int>(alignment() | Qt::TextSingleLine), shown.trimmed());
        y += metrics.lineSpacing();
    }
}

void Label::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateColor();
}

void Label::updateColor()
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, isEnabled() ? m_color : theme::kDisabledText);
    setPalette(colors);
}

} // namespace dravik
