// The default microphone recorded into an AAC-LC .m4a file (128 kbit/s, 44,100 Hz, two channels), with its level
// as it records. One recorder makes one recording.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace dravik {

class VoiceRecorder {
public:
    virtual ~VoiceRecorder() = default;

    // Throws a StateError when there is no microphone or the file cannot be written.
    virtual void start(const QString &path) = 0;
    // The loudest sample of the latest block, in dBFS: 0 is full scale; minus infinity for silence.
    virtual double level() const = 0;
    // How much sound has been recorded so far.
    virtual double seconds() const = 0;
    // Ends the file; false when it is not whole.
    virtual bool stop() = 0;
    // Stops without ending the file, which the caller deletes.
    virtual void cancel() = 0;
};

using VoiceRecorderFactory = std::function<std::unique_ptr<VoiceRecorder>()>;

// Records through the media plugin of the folder, which is loaded at the first recording.
VoiceRecorderFactory systemVoiceRecorders(const QString &pluginFolder);

} // namespace dravik
