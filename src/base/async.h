// The ways in which tasks are combined and kept from overlapping. There is one of each.
#pragma once

#include "base/clock.h"
#include "base/task.h"

#include <QHash>

#include <functional>

namespace dravik {

// A task that is done already.
Task<> ready();

template <class T>
Task<T> ready(T value)
{
    co_return value;
}

// Lets the event loop turn once.
Task<> nextTurn();

// The next emission of a signal; abandoned when the sender goes first.
template <class Sender, class Signal>
Task<> emitted(const Sender *sender, Signal signal)
{
    const Completer<> fired;
    QObject::connect(sender, signal, sender, [fired] { fired.complete(); }, Qt::SingleShotConnection);
    return fired.task();
}

// Never fails: yields the task's failure, or null. For ignoring errors, and for clean-up that has to await, which a
// catch block cannot.
template <class T>
Task<std::exception_ptr> settled(Task<T> task)
{
    try {
        co_await task;
    } catch (const std::exception &) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

// The task's value, or the fallback when it fails.
template <class T>
Task<T> valueOr(Task<T> task, std::type_identity_t<T> fallback = {})
{
    try {
        co_return co_await task;
    } catch (const std::exception &) {
        co_return fallback;
    }
}

// Gives the task's outcome to the completer, unless that has one already.
template <class T>
Task<> forwardTo(Task<T> task, Completer<T> completer)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            completer.complete();
        } else {
            completer.complete(co_await task);
        }
    } catch (const std::exception &) {
        completer.fail(std::current_exception());
    }
}

// The outcome of whichever ends first. The other goes on, unheeded.
template <class T>
Task<T> firstOf(Task<T> first, Task<T> second)
{
    const Completer<T> winner;
    forwardTo(std::move(first), winner);
    forwardTo(std::move(second), winner);
    return winner.task();
}

// Fails with a TimeoutError when the task takes longer. The work itself is not stopped.
template <class T>
Task<T> withTimeout(Task<T> task, Duration limit, TimeoutError error = TimeoutError())
{
    const Completer<T> outcome;
    Timer timer;
    timer.start(limit, [outcome, error] { outcome.fail(error); });
    forwardTo(std::move(task), outcome);
    co_return co_await outcome.task();
}

// Runs steps one at a time, in the order given. A failed step doesn't stop the later ones.
class SerialQueue : public QObject {
public:
    // The step is a plain callable that starts a task: `queue.run([this, id] { return save(id); })`.
    template <class Step, class T = typename std::invoke_result_t<Step>::Value>
    Task<T> run(Step step)
    {
        const Completer<> finished;
        const auto release = qScopeGuard([finished] { finished.complete(); });
        co_await std::exchange(m_last, finished.task());
        co_return co_await step();
    }

    // Done when every step given so far has ended.
    Task<> drained() const { return m_last; }

private:
    Task<> m_last = ready();
};

// Keeps work from overlapping with itself: a call while it runs returns at once.
class SingleFlight : public QObject {
public:
    enum class WhenBusy { Skip, RunOnceMore };

    explicit SingleFlight(WhenBusy whenBusy = WhenBusy::Skip);

    // Ends with the pass that it started; a pass that follows runs on its own.
    Task<> run(std::function<Task<>()> work);
    bool isRunning() const { return m_running; }
    // Forgets the running pass: a new one may start, and the old one's end changes nothing.
    void reset();

private:
    WhenBusy m_whenBusy;
    bool m_running = false;
    int m_generation = 0;
    std::function<Task<>()> m_followUp;
};

// Lets everybody who asks for the same key while its work runs share that work.
template <class Key, class T = void>
class InFlightMap : public QObject {
public:
    template <class Start>
    Task<T> run(const Key &key, Start start)
    {
        if (const auto running = m_flights.constFind(key); running != m_flights.cend() && !running->task.done())
            return running->task;
        const Flight flight{start(), ++m_lastId};
        m_flights.insert(key, flight);
        forgetWhenDone(key, flight);
        return flight.task;
    }

    bool contains(const Key &key) const { return m_flights.contains(key); }
    void remove(const Key &key) { m_flights.remove(key); }
    void clear() { m_flights.clear(); }

private:
    struct Flight {
        Task<T> task;
        quint64 id = 0;
    };

    Task<> forgetWhenDone(Key key, Flight flight)
    {
        co_await settled(flight.task);
        if (const auto current = m_flights.constFind(key); current != m_flights.cend() && current->id == flight.id)
            m_flights.erase(current);
    }

    QHash<Key, Flight> m_flights;
    quint64 m_lastId = 0;
};

} // namespace dravik
