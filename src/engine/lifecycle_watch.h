// Follows how the window that holds the application's view is shown: active, visible without the focus, or hidden
// (minimised or in the tray), and reports each change.
#pragma once

#include "engine/application_link.h"

#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace dravik::engine {

class LifecycleWatch : public QObject {
public:
    // Reports the window's present state at once. The watch ends with the window.
    LifecycleWatch(QWidget *window, std::function<void(LifecycleState)> report);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    QWidget *m_window;
    std::function<void(LifecycleState)> m_report;
    std::optional<LifecycleState> m_last;
};

} // namespace dravik::engine
