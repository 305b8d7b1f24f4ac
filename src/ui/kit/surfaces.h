// Plain surfaces that screens are laid out with: a white rounded card, a thin divider line, and a scroll pane that
// draws no frame or background of its own.
#pragma once

#include <QFrame>
#include <QScrollArea>

namespace dravik {

class Card : public QFrame {
    Q_OBJECT

public:
    explicit Card(QWidget *parent = nullptr);
    // A hairline around the card, for cards on a white page.
    void setOutlined(bool outlined);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_outlined = false;
};

class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
};

// Scrolls its content vertically; the content takes the pane's width. A row scrolled away from under a resting
// pointer loses its hover, and the row scrolled under it gains it.
class ScrollPane : public QScrollArea {
    Q_OBJECT

public:
    explicit ScrollPane(QWidget *content = nullptr, QWidget *parent = nullptr);

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    void moveHoverToPointer();
};

} // namespace dravik
