/*
 * Turns the event loop until a condition holds or a deadline passes; turnFor is turnUntil with
 * elapsed time as its condition.
 */
#include "event_turns.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace dravik::bench {
namespace {

constexpr auto kRecheckInterval = std::chrono::milliseconds(2);

} // namespace

bool turnUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QTimer recheck;
    // Wakes the blocking processEvents below, so condition and deadline are looked at even when no
    // other event comes.
    recheck.start(kRecheckInterval);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void turnFor(std::chrono::milliseconds duration)
{
    const QDeadlineTimer deadline(duration);
    turnUntil([&] { return deadline.hasExpired(); }, duration + duration);
}

} // namespace dravik::bench
