// Labelled text input: one line (TextField, also for passwords with a reveal button, and the dense search field) or
// several (TextArea, which grows from its fewest to its most lines and scrolls beyond). The label stands above the
// rounded box, an error below it. Secret input asks for no suggestions or corrections, and a pasted password loses
// its line breaks.
#pragma once

#include "ui/kit/icon.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace dravik {

class IconButton;
class IconView;
class Label;

namespace detail {

// The rounded box around an input: filled, with a green edge while it has the focus and a red one with an error.
class FieldBox : public QWidget {
public:
    explicit FieldBox(QWidget *parent);
    void watch(QWidget *input);
    void setError(bool error);
    void setFilled(bool filled) { m_filled = filled; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_input = nullptr;
    bool m_error = false;
    bool m_filled = false;
    bool m_hovered = false;
};

} // namespace detail

class TextField : public QWidget {
    Q_OBJECT

public:
    enum class Mode { Plain, Password, Search };

    explicit TextField(const QString &label = {}, Mode mode = Mode::Plain, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setHint(const QString &hint);
    void setError(const QString &error);
    QString error() const;
    void setReadOnly(bool readOnly);
    // No suggestions, corrections or capitals from the input method.
    void setSecret(bool secret);
    void setLeadingIcon(const Icon &icon);
    bool isRevealed() const;
    void setRevealed(bool revealed);

    QLineEdit *input() const { return m_edit; }

signals:
    void textEdited(const QString &text);
    // Enter was pressed in the field. Nothing else happens on Enter unless the screen says so.
    void submitted();

protected:
    void changeEvent(QEvent *event) override;

private:
    Mode m_mode;
    Label *m_label = nullptr;
    detail::FieldBox *m_box;
    IconView *m_icon = nullptr;
    QLineEdit *m_edit;
    IconButton *m_reveal = nullptr;
    Label *m_error;
    Icon m_leadingIcon;

    void dropLineBreaks();
};

class TextArea : public QWidget {
    Q_OBJECT

public:
    explicit TextArea(const QString &label = {}, int fewestLines = 3, int mostLines = 8, QWidget *parent = nullptr);

    // The text as typed, no-break spaces kept.
    QString text() const;
    void setText(const QString &text);
    void setHint(const QString &hint);
    void setError(const QString &error);
    void setReadOnly(bool readOnly);
    void setSecret(bool secret);
    // How many lines the box shows now.
    int visibleLines() const;
    // Enter then sends (submitted()) unless an input method is composing; Shift+Enter always starts a new line.
    void setSubmitOnEnter(bool submit) { m_submitOnEnter = submit; }

    QPlainTextEdit *input() const { return m_edit; }

signals:
    void textEdited();
    void submitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Label *m_label = nullptr;
    detail::FieldBox *m_box;
    QPlainTextEdit *m_edit;
    Label *m_error;
    int m_fewestLines;
    int m_mostLines;
    int m_visibleLines = 0;
    bool m_submitOnEnter = false;

    void fitLines();
};

} // namespace dravik
