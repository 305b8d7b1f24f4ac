/*
 * Turns mouse and touch input into one press-and-hold gesture and reports it through the
 * callbacks. The event handlers feed down, move and up with a pointer number; down remembers that
 * pointer and starts the hold timer, whose expiry runs hold, which awaits onStart. move, up and
 * hold check the remembered pointer first, so another finger or an ended gesture changes nothing.
 * m_started separates a mere press from one that was held long enough: only the latter ends in
 * onEnd, while onCancel is reported for either.
 */
#include "ui/voice/hold_to_talk_button.h"

#include "ui/kit/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

namespace dravik {

namespace {

constexpr qreal kRadius = 5;
const QColor kArmedGround{0xFD, 0xE2, 0xE2};

} // namespace

HoldToTalkButton::HoldToTalkButton(Callbacks callbacks, Lifecycle *lifecycle, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    setObjectName("hold-to-talk");
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName("按住说话，上滑取消");
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    // Without a lifecycle the gesture is simply not tied to the application's state.
    if (lifecycle) {
        connect(lifecycle, &Lifecycle::changed, this, [this](Lifecycle::State state) {
            if (state != Lifecycle::State::Resumed)
                cancelGesture();
        });
    }
}

void HoldToTalkButton::setLabel(const QString &label)
{
    m_label = label;
    update();
}

void HoldToTalkButton::setEnabledForTalk(bool enabled)
{
    m_talkEnabled = enabled;
    update();
}

void HoldToTalkButton::setActive(bool active)
{
    m_active = active;
    update();
}

void HoldToTalkButton::setArmed(bool armed)
{
    m_armed = armed;
    update();
}

QSize HoldToTalkButton::sizeHint() const
{
    return {240, kHeight};
}

void HoldToTalkButton::down(int pointer, qreal y)
{
    // A second finger cancels, and is not followed itself.
    if (m_pointer) {
        cancelGesture();
        return;
    }
    if (!m_talkEnabled)
        return;
    m_pointer = pointer;
    m_pressY = y;
    m_dragDy = 0;
    update();
    m_holdTimer.start(kHoldFor, [this, pointer] { hold(pointer); });
}

Task<> HoldToTalkButton::hold(int pointer)
{
    if (!ownsPointer(pointer))
        co_return;
    // Set before the await, so a release while onStart is still pending already counts as the end
    // of a started gesture.
    m_started = true;
    if (m_callbacks.onStart)
        co_await m_callbacks.onStart(pointer);
    // A drag made before the recording started counts.
    if (ownsPointer(pointer) && m_callbacks.onDrag)
        m_callbacks.onDrag(m_dragDy);
}

void HoldToTalkButton::move(int pointer, qreal y)
{
    if (!ownsPointer(pointer))
        return;
    // Widget y grows downwards, so sliding up is negative: pressed at 30 and moved to -50 gives
    // -80. It is kept even before the start, because hold reports it later.
    m_dragDy = y - m_pressY;
    if (m_started && m_callbacks.onDrag)
        m_callbacks.onDrag(m_dragDy);
}

void HoldToTalkButton::up(int pointer)
{
    if (!ownsPointer(pointer))
        return;
    m_holdTimer.stop();
    // The gesture is cleared before onEnd runs, so a cancelGesture call made from inside that
    // callback finds no pointer and reports no cancel as well.
    const bool started = std::exchange(m_started, false);
    m_pointer.reset();
    update();
    // A release within the hold starts nothing and ends nothing.
    if (started && m_callbacks.onEnd)
        m_callbacks.onEnd(pointer);
}

void HoldToTalkButton::cancelGesture()
{
    m_holdTimer.stop();
    m_started = false;
    // Cancelling an idle button is silent, so lifecycle changes can call this at any time.
    if (!m_pointer)
        return;
    m_pointer.reset();
    if (m_callbacks.onCancel)
        m_callbacks.onCancel();
    update();
}

void HoldToTalkButton::mousePressEvent(QMouseEvent *event)
{
    // A further mouse button during a gesture, or a mouse press during a touch, cancels like a
    // second finger.
    if (event->button() == Qt::LeftButton && !m_pointer)
        down(kMousePointer, event->position().y());
    else if (m_pointer)
        cancelGesture();
}

void HoldToTalkButton::mouseMoveEvent(QMouseEvent *event)
{
    move(kMousePointer, event->position().y());
}

void HoldToTalkButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        up(kMousePointer);
}

bool HoldToTalkButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // After a second finger has cancelled, further updates of both fingers find no owner; it
        // takes a new press to begin again.
        for (const auto &point : static_cast<QTouchEvent *>(event)->points()) {
            if (point.state() == QEventPoint::Pressed)
                down(point.id(), point.position().y());
            else if (point.state() == QEventPoint::Updated)
                move(point.id(), point.position().y());
            else if (point.state() == QEventPoint::Released)
                up(point.id());
        }
        // Accepting the touch keeps Qt from also turning it into mouse events, which would arrive
        // as a second pointer and cancel the gesture.
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        cancelGesture();
        return true;
    default:
        return QWidget::event(event);
    }
}

void HoldToTalkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = theme::kSurface;
    if (m_armed)
        ground = kArmedGround;
    else if (m_pointer || m_active)
        ground = theme::kDisabledFill;
    painter.setPen(QPen(theme::kBorder, 1));
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    auto font = theme::font(theme::TextStyle::BodyStrong);
    painter.setFont(font);
    painter.setPen(m_talkEnabled || m_active ? theme::kText : theme::kDisabledText);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

} // namespace dravik
