// Notices when the X server destroys a window outright, as a window manager's kill or another client can, rather than
// the window being closed; Qt itself carries on as if the window were still there.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <functional>

namespace dravik::host {

class WindowLoss : public QAbstractNativeEventFilter {
public:
    // Calls `lost` once the native window of `window`, as it is now, has been destroyed.
    WindowLoss(const QWidget &window, std::function<void()> lost);
    ~WindowLoss() override;
    WindowLoss(const WindowLoss &) = delete;
    WindowLoss &operator=(const WindowLoss &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    WId m_window;
    std::function<void()> m_lost;
};

} // namespace dravik::host
