// A labelled field that shows the current choice, such as a department, and opens a menu of all choices below
// itself on a click, Enter, Space or the down arrow.
#pragma once

#include "base/task.h"
#include "ui/kit/menu.h"

#include <QWidget>

namespace dravik {

class Label;

class ChoiceField : public QWidget {
    Q_OBJECT

public:
    explicit ChoiceField(const QString &label = {}, QWidget *parent = nullptr);

    void setItems(QList<MenuItem> items);
    const QList<MenuItem> &items() const { return m_items; }
    // A value that is not among the items shows the placeholder.
    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    QString text() const;
    void setPlaceholder(const QString &placeholder);
    // Shown as it is, but it opens no menu.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    QWidget *box() const;

    // Opens the menu; what the user picks there is also announced by chosen().
    Task<> open();

signals:
    void chosen(const QString &value);

private:
    class Box;

    Label *m_label = nullptr;
    Box *m_box;
    QList<MenuItem> m_items;
    QString m_value;
    QString m_placeholder;
    bool m_readOnly = false;
};

} // namespace dravik
