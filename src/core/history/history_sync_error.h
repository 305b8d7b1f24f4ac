// A device of the user, or the relay between the user's devices, turned a request down. The code says why; any code
// is carried as received.
#pragma once

#include "base/errors.h"

namespace dravik {

class HistorySyncError : public Error {
public:
    static inline const QString kPeerUnavailable = "peer_unavailable";
    static inline const QString kFileNotCached = "file_not_cached";
    static inline const QString kFileUnavailable = "file_unavailable";

    explicit HistorySyncError(QString code);

    const QString &code() const { return m_code; }

private:
    QString m_code;
};

} // namespace dravik
