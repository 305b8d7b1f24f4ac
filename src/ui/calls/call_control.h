// A round button of the call screen with its label as a caption below and as its tooltip. The caption and the circle
// are one button, so a tap on either does the same.
#pragma once

#include "ui/kit/icon.h"

#include <QAbstractButton>

namespace dravik {

class CallControl : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kRoundSize = 56;

    CallControl(const Icon &icon, const QString &label, QColor fill, QWidget *parent = nullptr);

    void setLook(const Icon &icon, const QString &label);
    const QString &label() const { return m_label; }

    QSize sizeHint() const override;
    // A narrow window wraps the controls rather than squeezing their circles.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    Icon m_icon;
    QString m_label;
    QColor m_fill;
    bool m_hovered = false;
    // The ring shows only while the keyboard moves the focus, as on the kit's buttons.
    bool m_keyboardFocus = false;
};

} // namespace dravik
