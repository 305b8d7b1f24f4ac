#include "ui/kit/label.h"

#include <QEvent>
#include <QPainter>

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

bool Label::isElided() const
{
    if (wordWrap())
        return false;
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize Label::minimumSizeHint() const
{
    if (wordWrap())
        return QLabel::minimumSizeHint();
    // A single line may shrink to almost nothing; it elides instead of pushing its neighbours away.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, QLabel::minimumSizeHint().height()};
}

void Label::paintEvent(QPaintEvent *event)
{
    if (wordWrap() || !isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    painter.drawText(area, static_cast<int>(alignment() | Qt::TextSingleLine), shown);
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
