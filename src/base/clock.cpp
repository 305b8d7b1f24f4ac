/*
 * Supplies the time and one-shot alarms from the system, or from a replacement clock when one is
 * set. Timer and delay() reach both only through Clock::current(), so a replacement governs them
 * too. An alarm rings once; repetition comes from Timer setting a new one at each ring.
 */
#include "base/clock.h"

#include <QBasicTimer>
#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace dravik {
namespace {

class SystemAlarm final : public QObject, public Clock::Alarm {
public:
    SystemAlarm(Duration after, std::function<void()> ring)
        : m_ring(std::move(ring))
    {
        // A negative wait becomes 0, and the upper bound keeps the cast to int from overflowing.
        const auto milliseconds = std::clamp<qint64>(after.count(), 0, std::numeric_limits<int>::max());
        m_timer.start(int(milliseconds), Qt::PreciseTimer, this);
    }

private:
    void timerEvent(QTimerEvent *) override
    {
        // A QBasicTimer goes on firing until it is stopped.
        m_timer.stop();
        // The callback may destroy this alarm, so it is moved into a temporary that outlives the
        // call, and no member is touched afterwards.
        std::exchange(m_ring, {})();
    }

    QBasicTimer m_timer;
    std::function<void()> m_ring;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

    Duration uptime() const override
    {
        return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
    }

    std::unique_ptr<Alarm> setAlarm(Duration after, std::function<void()> ring) override
    {
        return std::make_unique<SystemAlarm>(after, std::move(ring));
    }
};

Clock *replacement = nullptr;

// Owned by the application, so that a wait still open at exit is released with it.
class Delay final : public QObject {
public:
    explicit Delay(Duration duration)
        : QObject(QCoreApplication::instance())
    {
        m_timer.start(duration, [this] { finish(); });
    }

    Task<> elapsed() const { return m_elapsed.task(); }

private:
    void finish()
    {
        m_elapsed.complete();
        // Destroys m_timer from within its own callback, so this has to be the last step.
        delete this;
    }

    Completer<> m_elapsed;
    Timer m_timer;
};

} // namespace

Clock &Clock::current()
{
    static SystemClock system;
    return replacement ? *replacement : system;
}

void Clock::replace(Clock *clock)
{
    // Not owned: the caller keeps the clock alive until it is replaced again.
    replacement = clock;
}

QDateTime now()
{
    return Clock::current().now();
}

Duration uptime()
{
    return Clock::current().uptime();
}

void Timer::start(Duration after, std::function<void()> action)
{
    m_alarm = Clock::current().setAlarm(after, [this, action = std::move(action)] {
        // Clears the alarm first, so that isActive() is false during the action and a start() made
        // there isn't undone.
        stop();
        action();
    });
}

void Timer::startRepeating(Duration interval, std::function<void()> action)
{
    start(interval, [this, interval, action = std::move(action)] {
        // Set again before the action runs, so that a stop() within the action ends the
        // repetition.
        startRepeating(interval, action);
        action();
    });
}

Task<> delay(Duration duration)
{
    return (new Delay(duration))->elapsed();
}

} // namespace dravik
