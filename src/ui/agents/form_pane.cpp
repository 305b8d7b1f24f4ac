#include "ui/agents/form_pane.h"

#include <QEvent>
#include <QLayout>

namespace dravik {

FormPane::FormPane(QWidget *content, int width, QWidget *parent)
    : ScrollPane(content, parent)
    , m_width(width)
{
    // The scroll area fills what it is given; the dialog's card shows through.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

QSize FormPane::sizeHint() const
{
    const QWidget *content = widget();
    const int width = m_laidOutWidth > 0 ? m_laidOutWidth : m_width;
    const int fitted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    // The scroll area never makes its content smaller than the content's least size.
    const int height = std::max(fitted, content->minimumSizeHint().height());
    return {width, std::min(height, kTallest)};
}

QSize FormPane::minimumSizeHint() const
{
    return {m_width / 2, std::min(sizeHint().height(), kTallest / 2)};
}

void FormPane::resizeEvent(QResizeEvent *event)
{
    ScrollPane::resizeEvent(event);
    // Wrapped lines take a height that depends on the width only now known.
    if (std::exchange(m_laidOutWidth, width()) != m_laidOutWidth)
        updateGeometry();
}

bool FormPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return ScrollPane::eventFilter(watched, event);
}

} // namespace dravik
