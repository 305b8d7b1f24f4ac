// A text shown exactly as given: never read as HTML, no shortcut from "&". On one line it elides what doesn't fit,
// and then offers the whole text as its tooltip; it may also wrap.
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
    // A wrapping text shows at most this many lines, the last one elided; 0 shows all.
    void setMaximumLines(int lines);
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color = theme::kText;
    int m_maximumLines = 0;

    QString oneLine() const;
    void updateColor();
    void paintLines(QPainter &painter);
};

} // namespace dravik
