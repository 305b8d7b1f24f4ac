// The machine's cameras, each a source of pictures. Capture sits behind this so that tests can push a pattern.
#pragma once

#include "base/task.h"

#include <QImage>
#include <QObject>

#include <memory>

namespace dravik {

class FrameSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Fails when the camera cannot be opened.
    virtual Task<> start() = 0;
    virtual void stop() = 0;

signals:
    // May come from a capture thread.
    void frame(const QImage &picture);
};

class Cameras {
public:
    virtual ~Cameras() = default;

    // The front camera is the first video device and the back one the next. Throws a StateError without a camera.
    virtual std::unique_ptr<FrameSource> open(bool front) = 0;
};

// The video devices of the system, through Qt Multimedia in the media plugin of the folder, which is loaded when a
// camera is first opened.
std::shared_ptr<Cameras> systemCameras(const QString &pluginFolder);
// The folder of the application's libraries, where the media core lies too.
QString applicationLibraryFolder();

} // namespace dravik
