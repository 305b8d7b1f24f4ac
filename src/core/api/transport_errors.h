// How a reply that the network failed is told to the user, for the service client's own files.
#pragma once

#include <QNetworkReply>

namespace dravik {

class HttpDeadline;

// Fails with the deadline's reason when the call was cancelled, and with a TransportError when the connection
// failed, couldn't be trusted, or broke before the whole answer was in. An answer with any status passes.
void throwOnTransportFailure(const QNetworkReply &reply, const HttpDeadline &deadline);

} // namespace dravik
