/*
 * Draws a scroll bar as a lone rounded handle on a see-through track and a tooltip as a flat
 * filled panel, passing other elements on to the base style. The geometry comes from the style
 * option alone: trackRect and handleRect compute it, scrollBarPart sorts it into Qt's
 * sub-controls, and subControlRect mirrors it for right-to-left layouts. Painting and hit testing
 * both ask subControlRect, so the handle seen is the handle grabbed. The hover colour also relies
 * on polish having turned on hover tracking.
 */
#include "ui/kit/kit_style.h"

#include "ui/kit/theme.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace dravik {
namespace {

// One colour at two opacities, 56 and 100 of 255, so the handle darkens whatever lies under it.
const QColor kScrollHandle{0x1B, 0x23, 0x1F, 0x38};
const QColor kScrollHandleHover{0x1B, 0x23, 0x1F, 0x64};

// A scroll bar's thickness, the room around its track, the handle's inset across the track, its shortest length
// along it and its radius, in pixels.
constexpr int kScrollBarExtent = 10;
constexpr int kScrollBarMargin = 2;
constexpr int kHandleInset = 2;
constexpr int kHandleMinimum = 32;
constexpr qreal kHandleRadius = 3;
// Room around a tooltip's text, in pixels.
constexpr QMargins kToolTipPadding{8, 5, 8, 5};

bool isVertical(const QStyleOptionSlider &bar)
{
    return bar.orientation == Qt::Vertical;
}

// The track: the whole bar less its margin, with no arrows at either end.
QRect trackRect(const QStyleOptionSlider &bar)
{
    return bar.rect.marginsRemoved(QMargins(kScrollBarMargin, kScrollBarMargin, kScrollBarMargin, kScrollBarMargin));
}

// The handle takes the share of the track that a page takes of the whole content. With a 300 pixel
// track, a range of 900 and a page of 300, it is 300 * 300 / 1200 = 75 pixels long and moves over
// the remaining 225.
QRect handleRect(const QStyleOptionSlider &bar)
{
    const QRect track = trackRect(bar);
    const int length = isVertical(bar) ? track.height() : track.width();
    // Worked out in 64 bits, since both the difference of two ints and the product below can
    // overflow an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int handle = length;
    if (range > 0) {
        const qint64 page = qMax(bar.pageStep, 1);
        handle = int(qint64(length) * page / (range + page));
    }
    // The lower bound shrinks with the track, as qBound needs it no larger than the upper one: a
    // 20 pixel track gets a 20 pixel handle, while a huge range on a 300 pixel track still gets
    // 32.
    handle = qBound(qMin(kHandleMinimum, length), handle, length);
    const int offset =
        QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - handle, bar.upsideDown);
    if (isVertical(bar))
        return QRect(track.left() + kHandleInset, track.top() + offset, track.width() - 2 * kHandleInset, handle);
    return QRect(track.left() + offset, track.top() + kHandleInset, handle, track.height() - 2 * kHandleInset);
}

// QRect built from two points includes both corners, hence the steps of one pixel: the page areas
// end right beside the handle, and one is empty when the handle touches that end. Arrow buttons
// fall to the default and get an empty rectangle.
QRect scrollBarPart(const QStyleOptionSlider &bar, QStyle::SubControl part)
{
    const QRect track = trackRect(bar);
    const QRect handle = handleRect(bar);
    switch (part) {
    case QStyle::SC_ScrollBarGroove:
        return track;
    case QStyle::SC_ScrollBarSlider:
        return handle;
    case QStyle::SC_ScrollBarSubPage:
        return isVertical(bar) ? QRect(track.topLeft(), QPoint(track.right(), handle.top() - 1))
                               : QRect(track.topLeft(), QPoint(handle.left() - 1, track.bottom()));
    case QStyle::SC_ScrollBarAddPage:
        return isVertical(bar) ? QRect(QPoint(track.left(), handle.bottom() + 1), track.bottomRight())
                               : QRect(QPoint(handle.right() + 1, track.top()), track.bottomRight());
    default:
        return {};
    }
}

} // namespace

KitStyle::KitStyle()
    : QProxyStyle()
{
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kScrollBarExtent;
    case PM_ScrollBarSliderMin:
        return kHandleMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                               const QWidget *widget) const
{
    if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option); bar && control == CC_ScrollBar)
        return visualRect(bar->direction, bar->rect, scrollBarPart(*bar, part));
    return QProxyStyle::subControlRect(control, option, part, widget);
}

QStyle::SubControl KitStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                   const QPoint &point, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar || control != CC_ScrollBar)
        return QProxyStyle::hitTestComplexControl(control, option, point, widget);
    // The groove is left out because it covers the other parts. A point in the margin around the
    // track matches nothing.
    for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, part, widget).contains(point))
            return part;
    }
    return SC_None;
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (!bar || control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The track is left transparent; only the handle is drawn, darker under the pointer or while dragged.
    if (bar->minimum == bar->maximum)
        return;
    // The active sub-control must be the handle, so a pointer resting elsewhere on the bar doesn't
    // darken it.
    const bool active =
        (bar->state & State_MouseOver || bar->state & State_Sunken) && bar->activeSubControls & SC_ScrollBarSlider;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? kScrollHandleHover : kScrollHandle);
    painter->drawRoundedRect(subControlRect(control, option, SC_ScrollBarSlider, widget), kHandleRadius, kHandleRadius);
    painter->restore();
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == PE_PanelTipLabel) {
        painter->fillRect(option->rect, theme::kNotice);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::polish(QWidget *widget)
{
    // The base style goes first, so that the settings below have the last word.
    QProxyStyle::polish(widget);
    if (qobject_cast<QScrollBar *>(widget)) {
        widget->setAttribute(Qt::WA_Hover);
    } else if (widget->inherits("QTipLabel")) {
        // Qt's tooltip class is private, so it is recognised by name and handled as the QLabel it
        // derives from. With margin and indent at zero, the padding is the only room around the
        // text.
        auto *label = static_cast<QLabel *>(widget);
        label->setMargin(0);
        label->setIndent(0);
        label->setContentsMargins(kToolTipPadding);
    }
}

} // namespace dravik
