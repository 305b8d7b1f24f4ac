#include "ui/kit/surfaces.h"

#include "ui/kit/theme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

namespace dravik {

Card::Card(QWidget *parent)
    : QFrame(parent)
{
    setContentsMargins(theme::kGapLarge, theme::kGapLarge, theme::kGapLarge, theme::kGapLarge);
}

void Card::setOutlined(bool outlined)
{
    m_outlined = outlined;
    update();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(theme::kSurface);
    painter.setPen(m_outlined ? QPen(theme::kDivider, 1) : Qt::NoPen);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::kRadiusLarge, theme::kRadiusLarge);
}

Divider::Divider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize Divider::sizeHint() const
{
    return {1, 1};
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::kDivider);
}

ScrollPane::ScrollPane(QWidget *content, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(theme::kTileHeight / 2);
    if (content) {
        setWidget(content);
        // setWidget() turns the content's background on, which would paint a grey page inside a white card.
        content->setAutoFillBackground(false);
    }
}

void ScrollPane::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    moveHoverToPointer();
}

// The window hands out enter and leave only when the pointer moves, so a wheel turn under a still pointer would
// leave the highlight on the row that went away. A move where the pointer already is lets the window hand them
// out for the content's new place.
void ScrollPane::moveHoverToPointer()
{
    QWindow *handle = window()->windowHandle();
    if (!handle || !isVisible() || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    const QPoint global = QCursor::pos();
    if (!viewport()->rect().contains(viewport()->mapFromGlobal(global)))
        return;
    QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(QPointF(global)), QPointF(global), Qt::NoButton,
                     Qt::NoButton, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(handle, &move);
}

} // namespace dravik
