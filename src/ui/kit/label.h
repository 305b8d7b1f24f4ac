// A text shown exactly as given: never read as HTML, no shortcut from "&". On one line it elides what doesn't fit,
// and then offers the whole text as its tooltip; it may also wrap. A wrapped text is laid out once per width and
// reused for every size query and paint, which draws only the exposed lines, so a very long text stays cheap. A
// single line is shaped once for its text, font and width and drawn from that shape at every later paint.
#pragma once

#include "ui/kit/theme.h"
#include "ui/kit/wrapped_text.h"

#include <QLabel>
#include <QTextLayout>

#include <memory>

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
    mutable WrappedText m_wrapped;

    // The single line as last shaped, and what it was shaped for.
    struct ShapedLine {
        QString text;
        QFont font;
        int width = -1;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::unique_ptr<QTextLayout> layout;
    };
    ShapedLine m_line;

    QString oneLine() const;
    // Whether the wrapped text is measured and drawn here rather than by the label underneath, which lays the
    // whole text out again for each query: so for every plain text that nothing selects or focuses.
    bool laysOutItself() const;
    const WrappedText &wrapped() const;
    // The size the label underneath would give for this width; below 0, the size it prefers.
    QSize wrappedSize(int width) const;
    void updateColor();
    void paintWrapped(const QRect &exposed);
    void paintLines(QPainter &painter);
    void paintOneLine(QPainter &painter);
    // The elided line for the width, shaped as the painter's text drawing shapes a single line.
    const QTextLayout &shapedLine(int width);
};

} // namespace dravik
