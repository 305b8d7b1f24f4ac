// The plain text of a message, wrapped to the width it is given and shrink-wrapped to its longest line. Its text is
// marked by the message list, which selects across rows; standing alone, as in a merged forward's page, it is
// selected with the pointer by itself. The layout is kept per width, so a list that asks for heights again pays once.
// A long text is laid out line by line, which costs one layout a width; a very long one off the UI thread: until its
// lines arrive it shows its start, and it asks its container to measure it again when they have.
#pragma once

#include "ui/kit/theme.h"
#include "ui/markdown/selectable_text.h"

#include <QHash>
#include <QTextDocument>
#include <QWidget>

#include <memory>

namespace dravik {

class Clipboard;
class LongText;

class MessageText : public QWidget, public SelectableText {
    Q_OBJECT

public:
    explicit MessageText(const QString &text, const QColor &color = theme::kText, QWidget *parent = nullptr);

    // Longer texts, in UTF-16 units, are laid out line by line rather than as a document.
    static constexpr qsizetype kLongestDocument = 1'000;

    QString text() const;
    // A new text, with nothing marked.
    void setText(const QString &text);
    // Lets a press and drag on the text select it, and Ctrl+C copy it, for a text that no list holds.
    void selectItself(std::shared_ptr<Clipboard> clipboard);
    QString selectedText() const { return textBetween(m_marked.first, m_marked.second); }
    // False while a long text is being laid out in the background for a width that its container asked for.
    bool isLaidOut() const;

    QWidget &textWidget() override { return *this; }
    int positionAt(QPoint point) const override;
    int endPosition() const override;
    QString textBetween(int from, int to) const override;
    void setMarked(int from, int to) override;
    std::pair<int, int> marked() const override { return m_marked; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    mutable QTextDocument m_document;
    // Set for a long text, which the document then doesn't hold.
    LongText *m_long = nullptr;
    QColor m_color;
    int m_naturalWidth = 0;
    mutable QHash<int, int> m_heights;
    std::pair<int, int> m_marked;
    int m_pressedAt = -1;
    bool m_selectsItself = false;
    std::shared_ptr<Clipboard> m_clipboard;

    void showText(const QString &text);
    void measure();
    void layOut(int width) const;
};

} // namespace dravik
