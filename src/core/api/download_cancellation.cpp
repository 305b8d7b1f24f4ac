#include "core/api/download_cancellation.h"

namespace dravik {

DownloadCancelled::DownloadCancelled()
    : Cancelled("下载已取消")
{
}

DownloadCancellation::ListenerId DownloadCancellation::addListener(Listener listener)
{
    const ListenerId id = m_nextId++;
    if (m_cancelled)
        listener();
    else
        m_listeners.emplace(id, std::move(listener));
    return id;
}

void DownloadCancellation::removeListener(ListenerId id)
{
    m_listeners.erase(id);
}

void DownloadCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    const auto listeners = std::exchange(m_listeners, {});
    for (const auto &[id, listener] : listeners)
        listener();
}

} // namespace dravik
