// The one place where errors and short notices appear: a dark bar at the bottom of the navigator that goes away by
// itself. A new notice replaces the one shown.
#pragma once

#include "base/clock.h"

#include <QWidget>

namespace dravik {

class Label;

class NoticeBar : public QWidget {
    Q_OBJECT

public:
    static constexpr Duration kShownFor = 4s;

    explicit NoticeBar(QWidget *navigator);

    void show(const QString &text);
    QString text() const;
    bool isShowing() const { return isVisible(); }

    // Keeps to the bottom centre of the navigator.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Label *m_label;
    Timer m_timer;
};

// Shows the message on the notice bar of the navigator that shows `context`: the text of an error, a confirmation
// such as "头像已更新" alike.
void showError(const QWidget &context, const QString &message);
void showError(const QWidget &context, const std::exception &error);
void showError(const QWidget &context, const std::exception_ptr &error);

} // namespace dravik
