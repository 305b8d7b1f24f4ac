// A WebSocket client of the project's own over a plain or TLS socket, for systems whose libraries have none.
// It speaks text frames, pings and the closing handshake; binary frames and extensions are not asked for.
#pragma once

#include "platform/web_socket.h"

namespace dravik {

// The largest message taken from the server; a larger one breaks the connection.
inline constexpr qint64 kWebSocketMessageLimit = 16 * 1024 * 1024;

std::unique_ptr<WebSocket> socketWebSocket();

} // namespace dravik
