// A small rounded choice, such as a filter; checkable, shown in the primary colour's soft tone while chosen.
#pragma once

#include "ui/kit/icon.h"

#include <QAbstractButton>

namespace dravik {

class Chip : public QAbstractButton {
    Q_OBJECT

public:
    explicit Chip(const QString &label, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    void setLabel(const QString &label);
    void setLeadingIcon(const Icon &icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_label;
    Icon m_icon;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};

} // namespace dravik
