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
    // Between the card's edge and what it holds.
    static constexpr int kPadding = 24;

    explicit Dialog(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // For a dialog whose subject changes while it is open, such as a form that switches between kinds.
    void setTitle(const QString &title);
    // A paragraph of text as the content, or as the text above a content widget.
    void setText(const QString &text);
    void setContent(QWidget *content);
    Button *addButton(const QString &label, Button::Kind kind);
    // Pressing it ends the dialog with `result`.
    Button *addButton(const QString &label, Button::Kind kind, const QVariant &result);
    void setPreferredWidth(int width);

    // While busy every button is disabled and the dialog can't be closed; the first button made with
    // setBusyButton() turns its ring.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setBusyButton(Button *button) { m_busyButton = button; }
    // A red line above the buttons; empty hides it.
    void setError(const QString &error);
    QString error() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Label *m_title;
    Label *m_text = nullptr;
    QVBoxLayout *m_column;
    QHBoxLayout *m_buttons;
    QWidget *m_content = nullptr;
    Label *m_error;
    QList<Button *> m_buttonList;
    Button *m_busyButton = nullptr;
    bool m_busy = false;
    bool m_closableBeforeBusy = true;
    int m_preferredWidth = kPreferredWidth;

    // The preferred width, or a little more where the text's last line would otherwise be a short stub.
    int widthForText() const;
};

} // namespace dravik
