// A dialog on the navigator: a heading, its content and a row of buttons at the bottom right. A button made with a
// result ends the dialog with it; a click outside or Escape ends it with none while it may be closed. Enter in a
// field presses no button by itself.
#pragma once

#include "ui/kit/button.h"
#include "ui/kit/entry.h"

class QHBoxLayout;
class QVBoxLayout;

namespace dravik {

class Label;

class Dialog : public Entry {
    Q_OBJECT

public:
    static constexpr int kPreferredWidth = 420;

    explicit Dialog(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // A paragraph of text as the content, or as the text above a content widget.
    void setText(const QString &text);
    void setContent(QWidget *content);
    Button *addButton(const QString &label, Button::Kind kind);
    // Pressing it ends the dialog with `result`.
    Button *addButton(const QString &label, Button::Kind kind, const QVariant &result);
    void setPreferredWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Label *m_title;
    Label *m_text = nullptr;
    QVBoxLayout *m_column;
    QHBoxLayout *m_buttons;
    QWidget *m_content = nullptr;
    int m_preferredWidth = kPreferredWidth;
};

} // namespace dravik
