// A line of state above a list, such as a failed load, with an optional action ("重试") at its end. Its text takes
// at most two lines.
#pragma once

#include <QWidget>

namespace dravik {

class Button;
class Label;

class Banner : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Error, Info };

    explicit Banner(Kind kind = Kind::Error, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // A text button at the end; pressing it emits actionPressed().
    void setAction(const QString &label);
    Button *action() const { return m_action; }

signals:
    void actionPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    Label *m_text;
    Button *m_action = nullptr;
};

} // namespace dravik
