// Progress: a turning ring for work of unknown length, and a thin bar for work whose share is known.
#pragma once

#include "base/clock.h"
#include "ui/kit/theme.h"

#include <QWidget>

namespace dravik {

// One frame of the ring, turned by `phase` (0 to 1).
void paintSpinner(QPainter &painter, const QRectF &rect, const QColor &color, qreal phase);

// Turns a phase while running and asks the widget to repaint, until stopped or destroyed.
class SpinnerMotion {
public:
    explicit SpinnerMotion(QWidget &widget);
    void setRunning(bool running);
    bool isRunning() const { return m_timer.isActive(); }
    qreal phase() const { return m_phase; }

private:
    QWidget &m_widget;
    Timer m_timer;
    qreal m_phase = 0;
};

class Spinner : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultSize = 28;

    explicit Spinner(int size = kDefaultSize, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    QColor m_color = theme::kPrimary;
    SpinnerMotion m_motion{*this};
};

class ProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ProgressBar(QWidget *parent = nullptr);
    // A share from 0 to 1; values outside are clamped.
    void setValue(qreal value);
    qreal value() const { return m_value; }
    // For work of unknown length: a segment runs along the bar while it is shown.
    void setIndeterminate(bool indeterminate);
    bool isIndeterminate() const { return m_indeterminate; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_value = 0;
    bool m_indeterminate = false;
    SpinnerMotion m_motion{*this};
};

} // namespace dravik
