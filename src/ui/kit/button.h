// The kit's buttons: primary (filled green), secondary (white with a border), text (green, no fill), danger (filled
// red) and round icon buttons. The label is shown literally: "&" stays "&" and makes no shortcut. A busy button shows
// a turning ring in place of its label and can't be pressed. Enter and Space press a button that has the focus.
#pragma once

#include "ui/kit/icon.h"
#include "ui/kit/progress.h"

#include <QAbstractButton>

namespace dravik {

class Button : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { Primary, Secondary, Text, Danger };

    explicit Button(const QString &label, Kind kind = Kind::Primary, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    void setLabel(const QString &label);
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    void setLeadingIcon(const Icon &icon);
    void setDense(bool dense);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_label;
    Kind m_kind;
    Icon m_icon;
    bool m_dense = false;
    bool m_busy = false;
    bool m_enabledBeforeBusy = true;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    SpinnerMotion m_spinner{*this};

    QColor fill() const;
    QColor foreground() const;
};

// A round button that shows only an icon; its tooltip and accessible name say what it does. It may carry a badge.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(const Icon &icon, const QString &tooltip, QWidget *parent = nullptr);

    void setIcon(const Icon &icon);
    const Icon &glyph() const { return m_icon; }
    void setTooltip(const QString &tooltip);
    void setColor(const QColor &color);
    // Drawn on the primary colour's soft tone, for the current choice of a group.
    void setHighlighted(bool highlighted);
    void setBadge(int count);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Icon m_icon;
    QColor m_color = theme::kSecondaryText;
    bool m_highlighted = false;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    int m_badge = 0;

    QRectF glyphRect() const;
    QPointF badgeCentre() const;
};

} // namespace dravik
