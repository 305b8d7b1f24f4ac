// The interface's signals are compiled with this file.
#include "platform/web_socket.h"
