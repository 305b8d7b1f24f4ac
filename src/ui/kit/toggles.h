// On-off controls: a check box, drawn as a rounded square that fills green with a tick, and a switch for settings.
// Both are pressed by click or Space, and their label is shown literally.
#pragma once

#include <QAbstractButton>

namespace dravik {

class CheckBox : public QAbstractButton {
    Q_OBJECT

public:
    explicit CheckBox(const QString &label = {}, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    void setLabel(const QString &label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QString m_label;
    bool m_keyboardFocus = false;
};

class Switch : public QAbstractButton {
    Q_OBJECT

public:
    explicit Switch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool m_keyboardFocus = false;
};

// The box of a check box, for lists that paint their rows.
void paintCheckBox(QPainter &painter, const QRectF &box, bool checked, bool enabled);

} // namespace dravik
