// Plays one audio file through the default output, and tells when it plays, completes or stops.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace dravik {

class VoicePlayer : public QObject {
    Q_OBJECT

public:
    enum class Event { Playing, Completed, Stopped };

    using QObject::QObject;

    // Takes the file as its source. Throws a StateError when it cannot be read or there is no output.
    virtual void open(const QString &path) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;

signals:
    void happened(dravik::VoicePlayer::Event event);
};

using VoicePlayerFactory = std::function<std::unique_ptr<VoicePlayer>()>;

// Plays through the media plugin of the folder, which is loaded at the first playback.
VoicePlayerFactory systemVoicePlayers(const QString &pluginFolder);

} // namespace dravik
