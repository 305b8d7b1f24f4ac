// What Linux tells of another running process: its resident memory now and at its peak, and the processor time it
// has used. Each reading is taken afresh from /proc.
#pragma once

#include <QtGlobal>

#include <chrono>

namespace dravik::bench {

class ProcessProbe {
public:
    explicit ProcessProbe(qint64 pid)
        : m_pid(pid)
    {
    }

    qint64 residentBytes() const;
    // The highest resident memory since the start or since the last resetPeak().
    qint64 peakResidentBytes() const;
    void resetPeak() const;
    // User and system time of all its threads.
    std::chrono::milliseconds processorTime() const;

private:
    qint64 statusField(const char *name) const;

    qint64 m_pid;
};

} // namespace dravik::bench
