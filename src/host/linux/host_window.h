// The program's main window on Linux: it holds the application's view, stays hidden until the view's first frame,
// keeps a tray icon while it is hidden in the tray, and leaves closing to the close exchange. The program ends with the
// window, also when the window is destroyed outright.
#pragma once

#include "host/close_exchange.h"
#include "host/linux/window_loss.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace dravik::host {

class HostWindow : public QWidget, private CloseExchange::Window {
    Q_OBJECT

public:
    explicit HostWindow(engine::Engine &engine);
    ~HostWindow() override;

    // Shows the window, in front, and takes the tray icon away.
    void restore();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void destroyWindow() override;
    bool hideToTray() override;
    void ask(const std::string &title, const std::string &question, std::function<void(bool yes)> answer) override;
    // While the window is in the tray, brings it back should the tray go away, so that it is never lost.
    void watchTray();
    void windowLost();

    engine::Engine &m_engine;
    QMenu m_trayMenu;
    QSystemTrayIcon m_tray;
    CloseExchange m_exchange;
    std::unique_ptr<engine::Alarm> m_trayCheck;
    std::unique_ptr<WindowLoss> m_loss;
};

} // namespace dravik::host
