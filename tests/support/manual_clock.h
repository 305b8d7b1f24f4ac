// While one exists, time stands still but for advance(). Timers without a delay still fire by themselves.
#pragma once

#include "base/clock.h"

#include <map>

namespace dravik::test {

class ManualClock : public Clock {
public:
    ManualClock();
    ~ManualClock() override;

    // Jumps ahead, then fires what has fallen due, in order. What that starts is timed from the new present, so a
    // repeating timer fires once a jump.
    void advance(Duration duration);

    // How long each running timer has left, shortest first.
    QList<Duration> pending() const;

    QDateTime now() const override { return m_start.addMSecs(m_elapsed.count()); }
    Duration uptime() const override { return m_startUptime + m_elapsed; }
    std::unique_ptr<Alarm> setAlarm(Duration after, std::function<void()> ring) override;

private:
    class ManualAlarm;
    // By when they are due, then by when they were set.
    using Schedule = std::map<std::pair<Duration, int>, std::function<void()>>;

    Clock &m_replaced = Clock::current();
    QDateTime m_start = m_replaced.now();
    Duration m_startUptime = m_replaced.uptime();
    Duration m_elapsed{};
    int m_alarmsSet = 0;
    std::shared_ptr<Schedule> m_schedule = std::make_shared<Schedule>();
};

} // namespace dravik::test
