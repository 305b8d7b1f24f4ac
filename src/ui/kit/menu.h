// A menu on the navigator, opened at a point: a short list of entries shown literally, chosen by pointer or by the
// arrow keys and Enter. It ends with the chosen entry's value, or with none when closed otherwise.
#pragma once

#include "ui/kit/entry.h"
#include "ui/kit/icon.h"

namespace dravik {

struct MenuItem {
    QString value;
    QString text;
    Icon icon = {};
    bool destructive = false;
    bool enabled = true;
    // Marked with a tick, as the current choice.
    bool checked = false;
};

class Menu : public Entry {
    Q_OBJECT

public:
    Menu(QList<MenuItem> items, QPoint globalPosition, QWidget *parent = nullptr);

    const QList<MenuItem> &items() const { return m_items; }
    // A widget shown above the items, as wide as they are, with taps of its own; it stands for no value. The menu
    // takes it over and follows its height.
    void setHeader(QWidget *header);
    QWidget *header() const { return m_header; }
    // The menu is at least this wide, past its usual widest, up to a limit: a field's list of choices is as wide as
    // the field. Such a list stays under its field rather than flipping to its left.
    void setLeastWidth(int pixels);
    int current() const { return m_current; }
    // The rectangle of the item, in the menu's coordinates.
    QRect itemRect(int index) const;

    QSize sizeHint() const override;
    QRect placement(const QRect &area) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QList<MenuItem> m_items;
    QPoint m_globalPosition;
    int m_current = -1;
    int m_scroll = 0; // pixels, when more items are there than room
    QWidget *m_header = nullptr;
    int m_leastWidth = 0;

    int headerHeight() const;

    void scrollBy(int pixels);
    void showCurrent();

    int itemAt(QPoint position) const;
    void moveCurrent(int step);
    void choose(int index);
};

} // namespace dravik
