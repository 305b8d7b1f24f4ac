// A text shown exactly as given: never read as HTML, no shortcut from "&". On one line it elides what doesn't fit;
// it may also wrap.
#pragma once

#include "ui/kit/theme.h"

#include <QLabel>

namespace dravik {

class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(const QString &text = {}, theme::TextStyle style = theme::TextStyle::Body,
                   QWidget *parent = nullptr);

    void setTextStyle(theme::TextStyle style);
    void setColor(const QColor &color);
    // Wrapping shows every line; otherwise the text stays on one line and elides.
    void setWrapping(bool wrapping);
    bool isElided() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color = theme::kText;
    void updateColor();
};

} // namespace dravik
