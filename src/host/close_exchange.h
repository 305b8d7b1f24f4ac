// The host's side of the window channel, and what closing the main window does: once the application is ready, a
// close is handed to it; before that, a close waits for it a while and then asks the user. Shared by the hosts of
// every system, each of which supplies its window.
#pragma once

#include "engine/engine.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace dravik::host {

using namespace std::chrono_literals;

inline constexpr char kWindowChannel[] = "com.quenlow.dravik/window";
inline constexpr auto kReadyWait = 10s;
inline constexpr char kAppName[] = "维岚";
inline constexpr char kStillStartingQuestion[] = "维岚还在启动，现在退出吗？";

class CloseExchange {
public:
    // What the exchange does to the host's window.
    class Window {
    public:
        virtual ~Window() = default;

        // Ends the window, and with it the program.
        virtual void destroyWindow() = 0;
        // Adds the tray icon unless it is there, then hides the window. False when there is no icon, and the window
        // then stays as it is.
        virtual bool hideToTray() = 0;
        // Asks a yes-or-no question whose default is no, without blocking the loop.
        virtual void ask(const std::string &title, const std::string &question,
                         std::function<void(bool yes)> answer) = 0;
    };

    // Serves the window channel on the messenger until destroyed.
    CloseExchange(engine::Messenger &messenger, Window &window);
    ~CloseExchange();
    CloseExchange(const CloseExchange &) = delete;
    CloseExchange &operator=(const CloseExchange &) = delete;

    // The user closes the window.
    void close();
    // The tray menu's quit: the application is not asked.
    void quitFromTray();

private:
    void handle(const std::string &method, const engine::Reply &reply);
    void ready();
    void waitedTooLong();

    engine::Messenger &m_messenger;
    Window &m_window;
    bool m_appReady = false;
    bool m_asking = false;
    std::unique_ptr<engine::Alarm> m_wait;
    // Lets posted calls find out that the exchange is gone.
    std::shared_ptr<CloseExchange *> m_self;
};

} // namespace dravik::host
