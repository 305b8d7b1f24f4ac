// Shows one icon of the icon font at a fixed size, in a colour of the theme.
#pragma once

#include "ui/kit/icon.h"
#include "ui/kit/theme.h"

#include <QWidget>

namespace dravik {

class IconView : public QWidget {
    Q_OBJECT

public:
    explicit IconView(const Icon &icon = {}, int size = theme::kIconSize, QWidget *parent = nullptr);

    const Icon &icon() const { return m_icon; }
    void setIcon(const Icon &icon);
    void setColor(const QColor &color);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon m_icon;
    int m_size;
    QColor m_color = theme::kSecondaryText;
};

} // namespace dravik
