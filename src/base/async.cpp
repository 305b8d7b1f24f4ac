/*
 * Ready-made tasks, and the guard that keeps a pass of work from overlapping with itself.
 */
#include "base/async.h"

#include <QCoreApplication>

namespace dravik {

Task<> ready()
{
    co_return;
}

Task<> nextTurn()
{
    const Completer<> turned;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [turned] { turned.complete(); }, Qt::QueuedConnection);
    return turned.task();
}

SingleFlight::SingleFlight(WhenBusy whenBusy)
    : m_whenBusy(whenBusy)
{
}

Task<> SingleFlight::run(std::function<Task<>()> work)
{
    if (m_running) {
        // Only the latest call is kept: three calls during one pass lead to a single further pass.
        if (m_whenBusy == WhenBusy::RunOnceMore)
            m_followUp = std::move(work);
        co_return;
    }
    m_running = true;
    // A pass begun in generation 0 that ends after reset() has made it 1 leaves the newer pass's
    // state alone.
    const auto landing = finally(this, [this, generation = m_generation] {
        if (generation != m_generation)
            return;
        m_running = false;
        // m_running must be false by now, or this call would only queue the work again.
        if (m_followUp)
            run(std::exchange(m_followUp, {}));
    });
    co_await work();
}

void SingleFlight::reset()
{
    ++m_generation;
    m_running = false;
    m_followUp = {};
}

} // namespace dravik
