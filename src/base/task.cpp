/*
 * Delivers task outcomes to waiting coroutines. The first outcome is kept and its waiters are
 * queued; each is later resumed, or destroyed if its owner has gone.
 */
#include "base/task.h"

#include <QCoreApplication>

namespace dravik::detail {

// Always through the event queue: a completion fired from a destructor must not re-enter a half-destroyed owner,
// whose QPointer is only cleared at the very end.
void wake(std::shared_ptr<Frame> frame)
{
    auto resume = [frame = std::move(frame)] {
        // A completion and the owner's destruction may both queue a wake. The first takes the
        // handle, and a later one finds null and does nothing.
        const auto handle = std::exchange(frame->suspended, nullptr);
        if (!handle)
            return;
        // Checked on delivery, because the owner may disappear while the call is queued.
        if (frame->orphaned())
            handle.destroy();
        else
            handle.resume();
    };
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(resume), Qt::QueuedConnection);
}

void Outcome::rethrowFailure() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

void Outcome::fail(std::exception_ptr error)
{
    if (m_done)
        return;
    m_error = std::move(error);
    finish();
}

void Outcome::abandon()
{
    if (!m_done)
        fail(std::make_exception_ptr(Abandoned()));
}

void Outcome::addWaiter(std::shared_ptr<Frame> frame)
{
    // The owner's destroyed signal has already fired, so no other wake is certain to come and free
    // this coroutine.
    if (frame->orphaned())
        wake(std::move(frame));
    else
        m_waiters.push_back(std::move(frame));
}

void Outcome::finish()
{
    m_done = true;
    for (auto &waiter : std::exchange(m_waiters, {}))
        wake(std::move(waiter));
}

Ownership::Ownership(const QObject *owner)
    : m_frame(std::make_shared<Frame>())
{
    if (!owner)
        return;
    m_frame->owner = owner;
    m_frame->owned = true;
    m_watch = QObject::connect(owner, &QObject::destroyed, [frame = m_frame] { wake(frame); });
}

Ownership::~Ownership()
{
    // The coroutine's frame is ending, so the owner's later destruction has nothing left to wake.
    QObject::disconnect(m_watch);
}

} // namespace dravik::detail
