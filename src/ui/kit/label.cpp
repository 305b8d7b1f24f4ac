#include "ui/kit/label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>

namespace dravik {

Label::Label(const QString &text, theme::TextStyle style, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setText(text);
    setTextStyle(style);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    setSizePolicy(QSizePolicy::Preferred, wrapping ? QSizePolicy::Minimum : QSizePolicy::Fixed);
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
    const int all = QLabel::heightForWidth(width);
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

QSize Label::sizeHint() const
{
    if (wordWrap())
        return QLabel::sizeHint();
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(oneLine()) + margins.left() + margins.right() + 1,
            fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize Label::minimumSizeHint() const
{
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
    if (wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(oneLine(), Qt::ElideRight, area.width(), Qt::TextSingleLine);
    painter.drawText(area, static_cast<int>(alignment() | Qt::TextSingleLine), shown);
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
