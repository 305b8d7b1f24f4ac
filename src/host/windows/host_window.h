// The program's main window on Windows: it runs the engine and holds the application's view, keeps a tray icon while
// it is hidden there, and leaves closing to the close exchange it shares with the other systems' programs.
#pragma once

#include "host/close_exchange.h"
#include "host/windows/win32_window.h"

#include <memory>

namespace dravik::host {

inline constexpr UINT kTrayCallbackMessage = WM_APP + 37;
inline constexpr UINT kQuitMessage = WM_APP + 38;
// The close question waits for a turn of the system's loop, outside any of Qt's events.
inline constexpr UINT kAskMessage = WM_APP + 39;
inline constexpr UINT kTrayIconId = 1;

class HostWindow : public Win32Window, private CloseExchange::Window {
public:
    explicit HostWindow(engine::Project project);
    ~HostWindow() override;

    bool addTrayIcon();
    void removeTrayIcon();
    void restoreFromTray();
    bool trayIconShown() const { return m_trayIconShown; }

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool onWindowCreated() override;
    void onWindowDestroyed() override;

private:
    void destroyWindow() override;
    bool hideToTray() override;
    void ask(const std::string &title, const std::string &question, std::function<void(bool yes)> answer) override;
    void showTrayMenu();
    void askNow();
    void reportLifecycle();

    engine::Project m_project;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<CloseExchange> m_exchange;
    bool m_trayIconShown = false;
    bool m_active = false;
    UINT m_taskbarCreatedMessage = 0;
    std::function<void(bool yes)> m_answer;
    std::wstring m_questionTitle;
    std::wstring m_question;
};

} // namespace dravik::host
