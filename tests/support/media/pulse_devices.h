// A private sound server for one client of a call test: a null speaker whose sound the test records, and a
// microphone that plays what the test feeds it. It ends with the object.
#pragma once

#include <QProcess>
#include <QTemporaryDir>

namespace dravik::test {

// What was heard: the median over short windows, since a busy machine causes short dropouts.
struct Heard {
    int hertz = 0;
    int loudness = 0; // root mean square of 16-bit samples
};

class PulseDevices {
public:
    static constexpr int kRate = 48000;
    // A tone below this is silence.
    static constexpr int kSilence = 300;
    // How far a heard pitch may stray from the tone played, in hertz.
    static constexpr int kToneTolerance = 60;

    // Throws a std::runtime_error when the server does not start.
    PulseDevices();
    ~PulseDevices();

    // The value of PULSE_SERVER that reaches this server.
    QString server() const;
    // Feeds a steady tone into the microphone until the next call; 0 feeds nothing.
    void playTone(int hertz);
    // What the speaker played over the last half second.
    Heard heard();
    // The speaker plays a tone of about this pitch now.
    bool hears(int hertz);
    // The speaker plays nothing above silence now.
    bool silent();
    // How many clients record from the microphone or play to the speaker now, the test's own recorder aside.
    int clientStreams();

private:
    QStringList clientArguments() const;

    QTemporaryDir m_folder;
    QProcess m_server;
    QProcess m_feed;
    QProcess m_recorder;
    QByteArray m_recorded;
};

} // namespace dravik::test
