// A one-shot cancellation of a download, given by whoever started it (a pause button, a closing archive). Once
// cancelled it stays so; the steps of a running download listen to it to abort their connection at once.
#pragma once

#include "base/errors.h"

#include <functional>
#include <map>

namespace dravik {

// The error of a download that was cancelled.
class DownloadCancelled : public Cancelled {
public:
    DownloadCancelled();
};

class DownloadCancellation {
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    bool isCancelled() const { return m_cancelled; }

    // Once cancelled, the listener runs at once and is not kept.
    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

    // Runs the listeners once, in the order they were added. Later calls do nothing.
    void cancel();

private:
    bool m_cancelled = false;
    ListenerId m_nextId = 0;
    std::map<ListenerId, Listener> m_listeners;
};

} // namespace dravik
