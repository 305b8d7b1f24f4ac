// A picture shown whole, fitted and centred, that the user can zoom from half to eight times that size and pan:
// the wheel zooms about the pointer, a drag pans, "+", "-" and "0" zoom in, out and back to the fitted size.
#pragma once

#include <QImage>
#include <QWidget>

namespace dravik {

class ZoomableImage : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kMinZoom = 0.5;
    static constexpr qreal kMaxZoom = 8.0;
    static constexpr qreal kWheelStep = 1.25;

    explicit ZoomableImage(QWidget *parent = nullptr);

    void setImage(QImage image);
    const QImage &image() const { return m_image; }

    // Relative to the fitted size.
    qreal zoom() const { return m_zoom; }
    // Keeps the point of the picture under `anchor` (widget coordinates) where it is.
    void zoomTo(qreal zoom, QPointF anchor);
    QPointF pan() const { return m_pan; }
    // Where the picture is drawn.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
    qreal m_zoom = 1;
    QPointF m_pan;
    std::optional<QPointF> m_dragFrom;

    qreal fittedScale() const;
    // Keeps some of the picture on screen whatever the pan.
    void clampPan();
};

} // namespace dravik
