/*
 * Joins two messenger ends so that a call made at one runs the handler registered at the other.
 * Each end owns its handlers but refers to its peer weakly, so the pair forms no ownership cycle.
 * The call's strings are copied into a posted closure, and the handler is looked up when that
 * closure runs, so a handler set or removed in between counts.
 */
#include "engine/switchboard.h"

#include "engine/engine.h"

namespace dravik::engine {

class Switchboard::End : public Messenger {
public:
    void connect(const std::shared_ptr<End> &peer) { m_peer = peer; }

    void invoke(const std::string &channel, const std::string &method, const std::string &argument,
                Reply reply) override
    {
        // Calling an empty std::function throws, so a missing reply becomes one that does nothing.
        if (!reply)
            reply = [](const MethodResult &) {};
        // Weak, so that a call still queued when the engine goes is answered and nothing dangles.
        post([peer = m_peer, channel, method, argument, reply = std::move(reply)] {
            const auto end = peer.lock();
            // A copy of the handler, which can therefore replace or remove its own entry while it
            // runs.
            const auto handler = end ? end->handler(channel) : MethodHandler();
            if (!handler) {
                reply(MethodResult::notImplemented());
                return;
            }
            handler(method, argument, reply);
        });
    }

    void setHandler(const std::string &channel, MethodHandler handler) override
    {
        if (handler)
            m_handlers[channel] = std::move(handler);
        else
            m_handlers.erase(channel);
    }

    void clear() { m_handlers.clear(); }

private:
    MethodHandler handler(const std::string &channel) const
    {
        const auto found = m_handlers.find(channel);
        return found == m_handlers.end() ? MethodHandler() : found->second;
    }

    std::weak_ptr<End> m_peer;
    std::map<std::string, MethodHandler> m_handlers;
};

Switchboard::Switchboard()
    : m_host(std::make_shared<End>())
    , m_application(std::make_shared<End>())
{
    m_host->connect(m_application);
    m_application->connect(m_host);
}

Switchboard::~Switchboard() = default;

Messenger &Switchboard::host()
{
    return *m_host;
}

Messenger &Switchboard::application()
{
    return *m_application;
}

void Switchboard::close()
{
    m_host->clear();
    m_application->clear();
}

} // namespace dravik::engine
