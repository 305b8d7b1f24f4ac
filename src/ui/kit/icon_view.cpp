/*
 * Paints one icon over the widget's whole area, in the disabled text colour while the widget is
 * disabled; the setters store their value and schedule a repaint.
 */
#include "ui/kit/icon_view.h"

#include <QPainter>

namespace dravik {

IconView::IconView(const Icon &icon, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks and hovering go to the widget beneath, so an icon laid on a button doesn't block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setIcon(const Icon &icon)
{
    m_icon = icon;
    update();
}

void IconView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_icon.paint(painter, rect(), isEnabled() ? m_color : theme::kDisabledText);
}

} // namespace dravik
