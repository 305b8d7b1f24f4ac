// Connects the host's end of the channels with the application's end. A call made at one end reaches the handler
// that the other end set for its channel, on a later turn of the loop.
#pragma once

#include "engine/messenger.h"

#include <map>
#include <memory>

namespace dravik::engine {

class Switchboard {
public:
    Switchboard();
    ~Switchboard();

    Messenger &host();
    Messenger &application();

    // Drops every handler: calls still on their way are answered not implemented.
    void close();

private:
    class End;

    std::shared_ptr<End> m_host;
    std::shared_ptr<End> m_application;
};

} // namespace dravik::engine
