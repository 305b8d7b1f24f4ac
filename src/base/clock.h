// The one source of the time and of timers. Tests replace it, so they never sleep.
#pragma once

#include "base/task.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

namespace dravik {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

class Clock {
public:
    // A call that is due later. Destroying it, also from within the call, cancels what is still to come.
    class Alarm {
    public:
        virtual ~Alarm() = default;
    };

    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    virtual Duration uptime() const = 0;
    virtual std::unique_ptr<Alarm> setAlarm(Duration after, std::function<void()> ring) = 0;

    static Clock &current();
    // Null puts the system's clock back.
    static void replace(Clock *clock);
};

// The wall-clock time, in UTC.
QDateTime now();
// A steady count for measuring how long something took.
Duration uptime();

// Calls back once or repeatedly, until it is stopped, restarted or destroyed.
class Timer {
public:
    Timer() = default;
    Q_DISABLE_COPY_MOVE(Timer)

    void start(Duration after, std::function<void()> action);
    void startRepeating(Duration interval, std::function<void()> action);
    void stop() { m_alarm.reset(); }
    bool isActive() const { return m_alarm != nullptr; }

private:
    std::unique_ptr<Clock::Alarm> m_alarm;
};

Task<> delay(Duration duration);

} // namespace dravik
