// The media of one call as the call screen sees it: one connection to the call's room, never reused. Listeners hear
// `changed` whenever anything it shows changes.
#pragma once

#include "base/task.h"
#include "core/calls/video_feed.h"

#include <optional>

namespace dravik {

class CallMedia : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Task<> connect(QString url, QString token) = 0;
    // Publishes or mutes the microphone. Does nothing before there is a local participant.
    virtual Task<> microphone(bool enabled) = 0;
    // Prefers the loudspeaker or the earpiece; the caller relies only on completion.
    virtual Task<> speaker(bool on) = 0;
    virtual Task<> camera(bool on) = 0;
    virtual Task<> switchCamera() = 0;
    // The local preview (local true) or the peer's video, while there is one to show.
    virtual std::optional<VideoView> video(bool local) const = 0;
    virtual bool connected() const = 0;
    virtual bool cameraEnabled() const = 0;
    // The room went away for good after it was joined: only a new session can join again.
    virtual bool lost() const = 0;
    // Leaves the room and frees everything. Later calls return the first one's task.
    virtual Task<> close() = 0;

signals:
    void changed();
};

} // namespace dravik
