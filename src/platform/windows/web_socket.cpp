#include "platform/socket_web_socket.h"

namespace dravik {

// Qt's own WebSocket module is not among the Windows libraries, and the system's is not tried under Wine.
std::unique_ptr<WebSocket> systemWebSocket()
{
    return socketWebSocket();
}

} // namespace dravik
