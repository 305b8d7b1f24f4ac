// A call's media over one room of the real-time media core: the microphone, the speaker and echo cancellation are the
// core's, the camera's pictures come from the platform's cameras. Operations that touch the room run one at a time;
// turning the camera off never waits behind them.
#pragma once

#include "base/async.h"
#include "base/clock.h"
#include "core/calls/call_media.h"
#include "core/calls/camera_capture_lease.h"
#include "platform/media/cameras.h"

#include <QSize>

namespace dravik {

// Where the session finds the media core and the cameras.
struct CallMediaDevices {
    // The folder of the core's libraries, beside the application library.
    QString coreFolder;
    std::shared_ptr<Cameras> cameras;
};

class LiveKitCallMedia : public CallMedia {
    Q_OBJECT

public:
    static constexpr Duration kJoinTimeout = 15s;
    static constexpr QSize kCameraSize{1280, 720};
    static constexpr int kCameraFramesPerSecond = 30;
    static constexpr int kCameraBitsPerSecond = 1'700'000;

    LiveKitCallMedia(QString peerId, CallMediaDevices devices, QObject *parent = nullptr);
    ~LiveKitCallMedia() override;

    Task<> connect(QString url, QString token) override;
    Task<> microphone(bool enabled) override;
    Task<> speaker(bool on) override;
    Task<> camera(bool on) override;
    Task<> switchCamera() override;
    std::optional<VideoView> video(bool local) const override;
    bool connected() const override;
    bool cameraEnabled() const override;
    bool lost() const override;
    Task<> close() override;

    // The media core's handles held now, over all sessions: a finished call brings this back to where it was.
    static int heldCoreHandles();

private:
    struct Room;
    class CameraTrack;
    using Track = std::shared_ptr<CameraTrack>;

    Task<> run(std::function<Task<>()> operation);
    Task<> step(std::function<Task<>()> operation);
    Task<> join(QString url, QString token);
    Task<> setMicrophone(bool enabled);
    Task<> enableCamera(int generation);
    Task<> turnCameraOff();
    Task<> turnCamera();
    Task<Track> createTrack();
    Task<> publishTrack(Track track);
    Task<> releaseTrack(Track track);
    Task<> closeOnce();
    std::optional<Track> localTrack() const;
    void changedUnlessClosed();

    QString m_peerId;
    CallMediaDevices m_devices;
    std::unique_ptr<Room> m_room;
    SerialQueue m_queue;
    std::optional<Task<>> m_closing;
    bool m_closed = false;
    bool m_front = true;
    int m_cameraGeneration = 0;
    CameraCaptureLease<Track> m_camera;
};

} // namespace dravik
