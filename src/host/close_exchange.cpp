#include "host/close_exchange.h"

namespace dravik::host {

using engine::MethodResult;

CloseExchange::CloseExchange(engine::Messenger &messenger, Window &window)
    : m_messenger(messenger)
    , m_window(window)
    , m_self(std::make_shared<CloseExchange *>(this))
{
    m_messenger.setHandler(kWindowChannel, [this](const std::string &method, const std::string &, engine::Reply reply) {
        handle(method, reply);
    });
}

CloseExchange::~CloseExchange()
{
    m_messenger.setHandler(kWindowChannel, {});
}

void CloseExchange::close()
{
    if (m_appReady) {
        m_messenger.invoke(kWindowChannel, "requestClose", {}, {});
        return;
    }
    // One wait at a time, and none while the question is open.
    if (m_wait || m_asking)
        return;
    m_wait = engine::setAlarm(kReadyWait, [this] { waitedTooLong(); });
}

void CloseExchange::quitFromTray()
{
    m_window.destroyWindow();
}

void CloseExchange::handle(const std::string &method, const engine::Reply &reply)
{
    if (method == "ready") {
        reply(MethodResult::success());
        ready();
    } else if (method == "hideToTray") {
        reply(MethodResult::success(m_window.hideToTray() ? "true" : "false"));
    } else if (method == "quit") {
        // Answered first, so that the application hears it before the window goes.
        reply(MethodResult::success());
        engine::post([self = std::weak_ptr(m_self)] {
            if (const auto exchange = self.lock())
                (*exchange)->m_window.destroyWindow();
        });
    } else {
        reply(MethodResult::notImplemented());
    }
}

void CloseExchange::ready()
{
    m_appReady = true;
    if (!m_wait)
        return;
    m_wait.reset();
    // Closed again on a later turn rather than inside the channel call, so the waiting close reaches the application.
    engine::post([self = std::weak_ptr(m_self)] {
        if (const auto exchange = self.lock())
            (*exchange)->close();
    });
}

void CloseExchange::waitedTooLong()
{
    m_wait.reset();
    m_asking = true;
    m_window.ask(kAppName, kStillStartingQuestion, [self = std::weak_ptr(m_self)](bool yes) {
        const auto exchange = self.lock();
        if (!exchange)
            return;
        (*exchange)->m_asking = false;
        if (yes)
            (*exchange)->m_window.destroyWindow();
    });
}

} // namespace dravik::host
