// The touch gestures, made to work with a mouse too: a long press, a swipe of a row from end to start, and pulling
// a list down from its top to refresh it.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "ui/kit/icon.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

namespace dravik {

class Spinner;

// Reports the left button held still on the target. The release that ends a long press is not passed on, so it
// doesn't also count as a click.
class LongPress : public QObject {
    Q_OBJECT

public:
    static constexpr Duration kHoldFor = 500ms;
    static constexpr int kSlackPixels = 8;

    explicit LongPress(QWidget &target);

signals:
    void pressed(QPoint globalPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_target;
    Timer m_timer;
    QPoint m_start;
    bool m_fired = false;
};

// Holds a row that can be swiped from right to left. Under it lies a red band with an icon at the right end. A
// swipe past the threshold asks the confirmation: true lets the row go (dismissed()), false brings it back.
class SwipeAway : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal kThreshold = 0.35; // of the row's width
    static constexpr int kStartPixels = 10;

    SwipeAway(QWidget *row, const Icon &icon, QWidget *parent = nullptr);

    void setConfirmation(std::function<Task<bool>()> confirmation) { m_confirmation = std::move(confirmation); }
    QWidget *row() const { return m_row; }
    int offset() const { return m_offset; }
    bool isDismissed() const { return m_dismissed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dismissed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_row;
    Icon m_icon;
    std::function<Task<bool>()> m_confirmation;
    QPoint m_start;
    bool m_tracking = false;
    bool m_swiping = false;
    bool m_asking = false;
    bool m_dismissed = false;
    int m_offset = 0;

    void setOffset(int offset);
    Task<> ask();
};

// Pulling the list down from its top by more than the threshold runs the refresh, with a turning ring above the
// list until it ends. A pull while one runs does nothing.
class PullToRefresh : public QObject {
    Q_OBJECT

public:
    static constexpr int kThresholdPixels = 56;
    static constexpr qreal kResistance = 0.6;

    PullToRefresh(QAbstractScrollArea &list, std::function<Task<>()> refresh);

    bool isRefreshing() const { return m_refreshing; }
    // How far the ring has come down, in pixels.
    int pulled() const { return m_pulled; }

signals:
    void refreshed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractScrollArea &m_list;
    std::function<Task<>()> m_refresh;
    QWidget *m_indicator;
    QPoint m_start;
    bool m_tracking = false;
    bool m_pulling = false;
    bool m_refreshing = false;
    int m_pulled = 0;

    void showPulled(int pulled);
    Task<> run();
};

} // namespace dravik
