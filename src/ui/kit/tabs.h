// Choosing among a few sections: a bar of text tabs with a green underline, and the application's navigation, as a
// rail down the side of a wide window or a bar along the bottom of a narrow one. A navigation item shows its icon
// as an outline, filled while chosen, and may carry a badge.
#pragma once

#include "ui/kit/icon.h"

#include <QAbstractButton>
#include <QList>

class QBoxLayout;

namespace dravik {

class TabBar : public QWidget {
    Q_OBJECT

public:
    explicit TabBar(QWidget *parent = nullptr);

    int addTab(const QString &label);
    int count() const { return static_cast<int>(m_buttons.size()); }
    int current() const { return m_current; }
    void setCurrent(int index);
    QAbstractButton *tab(int index) const { return m_buttons.value(index); }

signals:
    // Also when the chosen tab is chosen again.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QAbstractButton *> m_buttons;
    QBoxLayout *m_row;
    int m_current = -1;
};

class NavigationBar : public QWidget {
    Q_OBJECT

public:
    enum class Placement { Rail, Bottom };

    explicit NavigationBar(Placement placement, QWidget *parent = nullptr);

    // `icon` names the filled glyph; its outline is shown while the item is not chosen.
    int addItem(const QString &icon, const QString &label);
    // A widget above the items of a rail, such as the user's avatar.
    void setHeader(QWidget *header);
    int count() const { return static_cast<int>(m_items.size()); }
    int current() const { return m_current; }
    void setCurrent(int index);
    void setBadge(int index, int count);
    int badge(int index) const;
    // What assistive technology announces for the item; its label when empty.
    void setAccessibleText(int index, const QString &text);
    QAbstractButton *item(int index) const;

signals:
    // Also when the chosen item is chosen again.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Item;

    Placement m_placement;
    QList<Item *> m_items;
    QBoxLayout *m_column;
    int m_current = -1;
};

} // namespace dravik
