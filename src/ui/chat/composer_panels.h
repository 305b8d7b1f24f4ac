// The composer's two panels: the common emoji in rows of eight, and the more panel's tiles of actions.
#pragma once

#include "ui/kit/icon.h"

#include <QAbstractButton>
#include <QFrame>

namespace dravik {

class IconButton;

class EmojiPanel : public QFrame {
    Q_OBJECT

public:
    explicit EmojiPanel(QWidget *parent = nullptr);

signals:
    void chosen(const QString &emoji);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One tile of the more panel: the icon in a white rounded box, green while selected, and the label under it.
class ActionTile : public QAbstractButton {
    Q_OBJECT

public:
    ActionTile(const Icon &icon, const QString &label, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Icon m_icon;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

// Lays its tiles out four to a row, each a quarter of the width left after the margins.
class MorePanel : public QFrame {
    Q_OBJECT

public:
    explicit MorePanel(QWidget *parent = nullptr);
    ActionTile *add(const QString &name, const Icon &icon, const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};

} // namespace dravik
