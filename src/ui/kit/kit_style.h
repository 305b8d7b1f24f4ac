// The application's style: the system's own, with the kit's thin rounded scroll bars without arrows and its dark
// tooltips. It stands in for an application-wide style sheet, which would polish every widget through Qt's style
// sheet machinery and keep the rules it found for each of them.
#pragma once

#include <QProxyStyle>

namespace dravik {

class KitStyle : public QProxyStyle {
public:
    KitStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &point,
                                     const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};

} // namespace dravik
