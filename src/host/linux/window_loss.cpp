#include "host/linux/window_loss.h"

#include <QCoreApplication>

#include <xcb/xproto.h>

namespace dravik::host {
namespace {

// The top bit of an event's type only says that another client sent it.
constexpr uint8_t kEventTypeMask = 0x7f;

} // namespace

WindowLoss::WindowLoss(const QWidget &window, std::function<void()> lost)
    : m_window(window.winId())
    , m_lost(std::move(lost))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowLoss::~WindowLoss()
{
    if (auto *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool WindowLoss::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Qt asks its windows' structure events of the server, their destruction among them.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & kEventTypeMask) != XCB_DESTROY_NOTIFY)
        return false;
    if (static_cast<const xcb_destroy_notify_event_t *>(message)->window != m_window)
        return false;
    // Once only: the window can't be destroyed twice.
    if (auto lost = std::exchange(m_lost, {}))
        lost();
    return false;
}

} // namespace dravik::host
