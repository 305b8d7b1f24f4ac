// How the measurements report: the spread of many short timings as their median, 95th percentile and longest, and
// the longest gap between turns of the event loop, which is how long the UI thread could answer nothing.
#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTimer>

#include <string>
#include <vector>

namespace dravik::test {

// Milliseconds since the timer started.
inline double millisecondsOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

class Spread {
public:
    void add(double milliseconds) { m_samples.push_back(milliseconds); }
    // Counters named PREFIX_p50, PREFIX_p95 and PREFIX_max, in milliseconds.
    void report(benchmark::State &state, const std::string &prefix) const;

private:
    std::vector<double> m_samples;
};

// A timer without delay fires once each turn of the event loop; the longest time between two firings is the
// longest the loop was held up.
class LoopGaps {
public:
    LoopGaps();
    void start();
    void stop() { m_timer.stop(); }
    double longestMilliseconds() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTurn;
    double m_longest = 0;
};

} // namespace dravik::test
