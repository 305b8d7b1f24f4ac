/*
 * Sums up timings as percentile counters and measures the gaps between firings of a zero-interval
 * timer.
 */
#include "figures.h"

#include <algorithm>

namespace dravik::test {

void Spread::report(benchmark::State &state, const std::string &prefix) const
{
    if (m_samples.empty())
        return;
    auto sorted = m_samples;
    std::ranges::sort(sorted);
    // The index is cut to a whole number: with 200 samples, 0.95 * 199 = 189.05 picks sorted[189].
    const auto at = [&](double fraction) { return sorted[size_t(fraction * double(sorted.size() - 1))]; };
    state.counters[prefix + "_p50"] = at(0.5);
    state.counters[prefix + "_p95"] = at(0.95);
    state.counters[prefix + "_max"] = sorted.back();
}

LoopGaps::LoopGaps()
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        m_longest = std::max(m_longest, millisecondsOf(m_sinceTurn));
        m_sinceTurn.restart();
    });
}

void LoopGaps::start()
{
    m_longest = 0;
    // The first gap counts from here, not from the first firing.
    m_sinceTurn.start();
    m_timer.start();
}

} // namespace dravik::test
