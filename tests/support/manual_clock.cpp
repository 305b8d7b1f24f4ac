/*
 * Takes the place of the current clock for its lifetime and keeps alarms in a map sorted by due
 * time, which advance() works off up to the new present. Each alarm handle shares ownership of the
 * map and removes its own entry when destroyed, so dropping a handle cancels the alarm, even after
 * the clock is gone.
 */
#include "support/manual_clock.h"

#include "support/wait.h"

namespace dravik::test {

class ManualClock::ManualAlarm final : public Alarm {
public:
    ManualAlarm(std::shared_ptr<Schedule> schedule, Schedule::key_type key)
        : m_schedule(std::move(schedule))
        , m_key(std::move(key))
    {
    }

    // What the callback holds is released only after the schedule is whole again.
    ~ManualAlarm() override { const auto entry = m_schedule->extract(m_key); }

private:
    std::shared_ptr<Schedule> m_schedule;
    Schedule::key_type m_key;
};

ManualClock::ManualClock()
{
    replace(this);
}

ManualClock::~ManualClock()
{
    // This brings back the clock found at construction, so nested manual clocks must end in
    // reverse order.
    replace(&m_replaced);
}

void ManualClock::advance(Duration duration)
{
    // Events still queued may set timers. They run first, so that those timers count from the time
    // before the jump.
    settle();
    m_elapsed += duration;
    // The first entry is looked up anew each time and taken out before its callback runs, since
    // the callback may set or drop alarms. After a jump of 25 ms, a 10 ms alarm that sets itself
    // again is next due at 35 ms, which ends the loop.
    while (!m_schedule->empty() && m_schedule->begin()->first.first <= m_elapsed)
        m_schedule->extract(m_schedule->begin()).mapped()();
    settle();
}

QList<Duration> ManualClock::pending() const
{
    QList<Duration> remaining;
    for (const auto &[key, ring] : *m_schedule)
        remaining.append(key.first - m_elapsed);
    return remaining;
}

std::unique_ptr<Clock::Alarm> ManualClock::setAlarm(Duration after, std::function<void()> ring)
{
    if (after <= 0ms)
        return m_replaced.setAlarm(after, std::move(ring));
    // The counter keeps keys unique: two alarms due at the same moment both fit in the map and
    // fire in the order they were set.
    const Schedule::key_type key(m_elapsed + after, ++m_alarmsSet);
    m_schedule->emplace(key, std::move(ring));
    return std::make_unique<ManualAlarm>(m_schedule, key);
}

} // namespace dravik::test
