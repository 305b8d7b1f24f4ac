// The media plugin's cameras, over Qt Multimedia, and its one entry. Built as a library of its own; nothing of the
// application is linked into it.
#include "media_plugin.h"

#include <QCamera>
#include <QImage>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// One running camera. Pictures reach deliver on the thread that Qt emits them on, while close
// comes from another, so m_mutex guards m_frame, and a null m_frame means that nothing more may be
// passed on.
class Camera {
public:
    Camera(const QCameraDevice &device, DravikCameraFrame frame, void *context)
        : m_camera(device)
        , m_frame(frame)
        , m_context(context)
    {
        m_session.setCamera(&m_camera);
        m_session.setVideoSink(&m_sink);
        QObject::connect(
            &m_sink, &QVideoSink::videoFrameChanged, &m_sink, [this](const QVideoFrame &frame) { deliver(frame); },
            Qt::DirectConnection);
        // Started last, when the sink and its handler are in place to take the first picture.
        m_camera.start();
    }

    ~Camera()
    {
        // Taking the lock waits for a callback in progress; those that follow find m_frame null.
        // It is released before stopping, since a delivery still waiting for it could otherwise
        // hold up the stop.
        QMutexLocker lock(&m_mutex);
        m_frame = nullptr;
        lock.unlock();
        m_camera.stop();
    }

    bool active() const { return m_camera.error() == QCamera::NoError; }

private:
    void deliver(const QVideoFrame &frame)
    {
        // Converted outside the lock, so closing waits for a callback at most, not for a
        // conversion. The rows belong to this local picture and are valid only during the
        // callback, so the receiver must copy what it keeps.
        const auto picture = frame.toImage().convertToFormat(QImage::Format_RGBA8888);
        QMutexLocker lock(&m_mutex);
        if (m_frame && !picture.isNull())
            m_frame(m_context, picture.constBits(), picture.width(), picture.height(), int(picture.bytesPerLine()));
    }

    QCamera m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    QMutex m_mutex;
    DravikCameraFrame m_frame;
    void *m_context;
};

int count()
{
    return int(QMediaDevices::videoInputs().size());
}

void *open(int index, DravikCameraFrame frame, void *context)
{
    const auto devices = QMediaDevices::videoInputs();
    // The list is read afresh and may have shrunk since count was called. With two devices, 0 and
    // 1 are accepted and 2 gives null.
    if (index < 0 || index >= devices.size())
        return nullptr;
    auto *camera = new Camera(devices[index], frame, context);
    if (!camera->active()) {
        delete camera;
        return nullptr;
    }
    return camera;
}

void close(void *camera)
{
    delete static_cast<Camera *>(camera);
}

} // namespace

extern const DravikVoiceRecorder kVoiceRecorder;
extern const DravikVoicePlayer kVoicePlayer;

extern "C" [[gnu::visibility("default")]] const DravikMediaPlugin *dravikMediaPlugin()
{
    // Built on the first call with copies of the recorder's and player's tables. The pointer stays
    // good while the library is loaded, and the caller doesn't free it.
    static const DravikMediaPlugin plugin{{count, open, close}, kVoiceRecorder, kVoicePlayer};
    return &plugin;
}
