// A page of the navigator: a header with the title, a back button while it can be left, and actions on the right,
// above the page's body.
#pragma once

#include "ui/kit/entry.h"

#include <QPointer>

class QHBoxLayout;
class QVBoxLayout;

namespace dravik {

class IconButton;
class Label;

class Page : public Entry {
    Q_OBJECT

public:
    // Without a title the page has no header.
    explicit Page(const QString &title = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // A small line under the title, such as the state of a connection; empty hides it.
    void setSubtitle(const QString &text, const QColor &color);
    QString subtitle() const;
    // Takes the back button's place before the title while it is set, such as the close button of a selection.
    void setLeading(QWidget *leading);
    // Added to the right end of the header, in order.
    void addAction(QWidget *action);
    // The body takes the rest of the page.
    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

    // The first field or control of the body, never the back button: Enter must not leave the page.
    QWidget *initialFocus() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_header = nullptr;
    IconButton *m_back = nullptr;
    Label *m_title = nullptr;
    Label *m_subtitle = nullptr;
    QPointer<QWidget> m_leading;
    QHBoxLayout *m_row = nullptr;
    QHBoxLayout *m_actions = nullptr;
    QVBoxLayout *m_column;
    // A body may be destroyed by whoever gave it; its place in the column then goes with it.
    QPointer<QWidget> m_body;
    bool m_bodyPlaced = false;

    void updateBack();
};

} // namespace dravik
