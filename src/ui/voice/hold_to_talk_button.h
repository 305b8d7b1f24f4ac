// The composer's press-and-hold record button. It only reports the gesture: a hold of 150 ms starts, a drag reports
// its offset, a release ends, and a second finger, the system or leaving the window cancels.
#pragma once

#include "base/clock.h"
#include "platform/lifecycle.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace dravik {

class HoldToTalkButton : public QWidget {
    Q_OBJECT

public:
    static constexpr Duration kHoldFor = 150ms;
    static constexpr int kHeight = 46;
    // The mouse counts as this pointer.
    static constexpr int kMousePointer = -1;

    struct Callbacks {
        std::function<Task<>(int pointer)> onStart;
        std::function<void(qreal dy)> onDrag;
        std::function<void(int pointer)> onEnd;
        std::function<void()> onCancel;
    };

    HoldToTalkButton(Callbacks callbacks, Lifecycle *lifecycle, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    const QString &label() const { return m_label; }
    void setEnabledForTalk(bool enabled);
    void setActive(bool active);
    void setArmed(bool armed);

    bool ownsPointer(int pointer) const { return m_pointer == pointer; }
    void cancelGesture();

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void down(int pointer, qreal y);
    void move(int pointer, qreal y);
    void up(int pointer);
    Task<> hold(int pointer);

    Callbacks m_callbacks;
    QString m_label = "按住说话";
    bool m_talkEnabled = true;
    bool m_active = false;
    bool m_armed = false;
    std::optional<int> m_pointer;
    qreal m_pressY = 0;
    qreal m_dragDy = 0;
    bool m_started = false;
    Timer m_holdTimer;
};

} // namespace dravik
