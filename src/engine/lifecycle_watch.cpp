/*
 * Derives one lifecycle state from the window's visibility, minimised flag and focus, and passes
 * it on only when it differs from the last one reported.
 */
#include "engine/lifecycle_watch.h"

#include <QEvent>
#include <QWidget>

namespace dravik::engine {

LifecycleWatch::LifecycleWatch(QWidget *window, std::function<void(LifecycleState)> report)
    : QObject(window)
    , m_window(window)
    , m_report(std::move(report))
{
    window->installEventFilter(this);
    // m_last is still empty here, so this call reports whatever the state is.
    update();
}

bool LifecycleWatch::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
        update();
        break;
    default:
        break;
    }
    return false;
}

void LifecycleWatch::update()
{
    auto state = LifecycleState::Inactive;
    if (!m_window->isVisible() || m_window->isMinimized())
        state = LifecycleState::Hidden;
    else if (m_window->isActiveWindow())
        state = LifecycleState::Resumed;
    if (state == m_last)
        return;
    // Stored before reporting, so an update() triggered from within the callback compares with the
    // new state.
    m_last = state;
    m_report(state);
}

} // namespace dravik::engine
