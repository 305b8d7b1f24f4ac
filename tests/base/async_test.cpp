/*
 * Pins down when tasks resume, fail or are abandoned, and how the helpers built on them order,
 * share and time work. Completers stand in for answers that the test gives when it chooses, and a
 * manual clock moves time by exact steps. Where order matters, a Screen's coroutines write into a
 * list owned by the test, so the trace can still be read after the screen is gone.
 */
#include "base/async.h"
#include "base/background.h"
#include "support/manual_clock.h"
#include "support/wait.h"

namespace dravik::test {
namespace {

using testing::ElementsAre;

class Screen : public QObject {
public:
    explicit Screen(QStringList &trace)
        : m_trace(trace)
    {
    }

    Task<> note(QString name, Task<> after)
    {
        m_trace << "start " + name;
        // Runs when the awaited task fails too, but not once the screen is destroyed: the first
        // test expects no end lines.
        const auto cleanUp = finally(this, [this, name] { m_trace << "end " + name; });
        co_await after;
    }

    Task<> closeItself()
    {
        // Taken before the delete, because m_trace can no longer be reached through this
        // afterwards.
        auto &trace = m_trace;
        co_await nextTurn();
        delete this;
        co_await ready();
        trace << "went on";
    }

private:
    QStringList &m_trace;
};

TEST(Task, IsNeverResumedOnceItsOwnerIsGone)
{
    QStringList trace;
    const Completer<> answered;
    const Completer<> never;
    auto screen = std::make_unique<Screen>(trace);
    const auto woken = screen->note("woken", answered.task());
    const auto waiting = screen->note("waiting", never.task());
    // The answer arrives while the screen still lives, yet the coroutine must not go on:
    // completing does not resume the awaiter on the spot, and by its turn the owner is gone.
    answered.complete();
    screen.reset();

    failure<Abandoned>(woken);
    failure<Abandoned>(waiting);
    // The screen deletes itself, so nobody else may own it.
    failure<Abandoned>((new Screen(trace))->closeItself());
    EXPECT_THAT(trace, ElementsAre("start woken", "start waiting"));
}

TEST(Task, GivesItsFirstOutcomeToEveryAwaiter)
{
    const Completer<int> completer;
    const auto first = valueOr(completer.task());
    const auto second = valueOr(completer.task());
    completer.complete(4);
    completer.fail(StateError("late"));
    EXPECT_EQ(wait(first), 4);
    EXPECT_EQ(wait(second), 4);
    // The completer is gone once the statement that made it ends.
    const auto orphaned = Completer<>().task();
    failure<Abandoned>(orphaned);
}

TEST(Async, TimeoutFailsOnlyWhatIsLateAndLeavesNoTimer)
{
    ManualClock clock;
    const Completer<int> slow;
    const Completer<int> quick;
    const auto late = withTimeout(slow.task(), 2s);
    const auto inTime = withTimeout(quick.task(), 9s);
    // One millisecond short of the 2 s limit, so the slow task must still be open.
    clock.advance(1999ms);
    quick.complete(1);
    EXPECT_EQ(wait(inTime), 1);
    EXPECT_FALSE(late.done());
    clock.advance(1ms);
    failure<TimeoutError>(late);
    // The quick task's 9 s timer must have gone with its early result.
    EXPECT_TRUE(clock.pending().isEmpty());
}

TEST(Async, SerialQueueKeepsOrderPastAFailure)
{
    QStringList trace;
    Screen screen(trace);
    SerialQueue queue;
    const Completer<> gate;
    const auto first = queue.run([&] { return screen.note("a", gate.task()); });
    queue.run([&] { return screen.note("b", nextTurn()); });
    // The failure reaches the caller of the first run, but the queue still starts the second, and
    // not before the first has cleaned up.
    gate.fail(StateError("no"));
    wait(queue.drained());
    failure<StateError>(first);
    EXPECT_THAT(trace, ElementsAre("start a", "end a", "start b", "end b"));
}

TEST(Async, SingleFlightRunsOnceMoreAndForgetsAResetPass)
{
    QStringList trace;
    Screen screen(trace);
    SingleFlight flight(SingleFlight::WhenBusy::RunOnceMore);
    const Completer<> first;
    const Completer<> second;
    const Completer<> third;
    flight.run([&] { return screen.note("1", first.task()); });
    // While a pass runs, a request returns a finished task and is merely noted. Two such requests
    // lead to one further pass, hence a single "start 2".
    EXPECT_TRUE(flight.run([&] { return screen.note("2", second.task()); }).done());
    flight.run([&] { return screen.note("2", second.task()); });
    first.fail(StateError("no"));
    settle();
    EXPECT_THAT(trace, ElementsAre("start 1", "end 1", "start 2"));

    flight.reset();
    flight.run([&] { return screen.note("3", third.task()); });
    // The forgotten pass finishes late and must not mark the third, still open, as done.
    second.complete();
    settle();
    EXPECT_TRUE(flight.isRunning());
}

TEST(Async, InFlightMapSharesOnlyRunningWork)
{
    InFlightMap<QString, int> loads;
    const Completer<int> first;
    loads.run("a", [&] { return first.task(); });
    // This loader would give 2; getting 1 shows that it joined the running load. Once that has
    // finished, the same key loads anew.
    const auto shared = loads.run("a", [] { return ready(2); });
    first.complete(1);
    EXPECT_EQ(wait(shared), 1);
    EXPECT_EQ(wait(loads.run("a", [] { return ready(3); })), 3);
}

TEST(Background, CarriesResultsAndErrorsBackInOrder)
{
    Worker worker;
    QList<int> order;
    for (int job = 0; job < 100; ++job)
        worker.run([&order, job] { order << job; });
    // This job is queued behind the hundred, so waiting for it also means that the list is
    // complete before it is read here.
    EXPECT_NE(wait(worker.run([] { return QThread::currentThread(); })), QThread::currentThread());
    EXPECT_EQ(order.size(), 100);
    EXPECT_TRUE(std::ranges::is_sorted(order));
    EXPECT_EQ(failure<FileError>(runInBackground([] { throw FileError("disk"); })).message(), "disk");
}

TEST(Timer, MayBeDestroyedByItsOwnAction)
{
    auto timer = std::make_unique<Timer>();
    int ticks = 0;
    timer->startRepeating(1ms, [&] {
        // Destroys the timer while its action is still running, so nothing captured may be touched
        // after the reset.
        if (++ticks == 3)
            timer.reset();
    });
    waitUntil([&] { return !timer; });
    EXPECT_EQ(ticks, 3);
}

} // namespace
} // namespace dravik::test
