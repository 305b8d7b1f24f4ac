// A part of a message's body that opens something when clicked, or on Enter or Space when it has the focus. It
// shows a hover tone and a focus ring, and lays its content out itself.
#pragma once

#include <QWidget>

namespace dravik {

class TapArea : public QWidget {
    Q_OBJECT

public:
    explicit TapArea(QWidget *parent = nullptr);

    void setRadius(qreal radius) { m_radius = radius; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    qreal m_radius;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};

} // namespace dravik
