// One run of a program for measuring it from outside: started in a given environment, its mark of the first frame
// read off its standard error, and ended with SIGKILL when the run is over. The rest of its standard error is passed
// on.
#pragma once

#include "process_probe.h"

#include <QProcess>

#include <chrono>
#include <optional>

namespace dravik::bench {

class ProgramLaunch {
public:
    ProgramLaunch(const QString &program, const QProcessEnvironment &environment);
    ~ProgramLaunch();
    Q_DISABLE_COPY_MOVE(ProgramLaunch)

    // From just before the start to the first frame on the display; throws when none comes in time.
    std::chrono::microseconds untilFirstFrame();
    ProcessProbe probe() const { return ProcessProbe(m_process.processId()); }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    void readErrors();

    QProcess m_process;
    std::chrono::steady_clock::time_point m_started;
    std::optional<std::chrono::steady_clock::time_point> m_firstFrame;
    QByteArray m_unread;
};

} // namespace dravik::bench
