/*
 * Opens the machine's video devices through the media plugin. SystemCameras loads the plugin when
 * a camera is first asked for and picks a device index. The PluginCamera it returns opens that
 * device in start(), after which the plugin hands pictures to deliver(), which emits them as
 * frames.
 */
#include "base/async.h"
#include "base/errors.h"
#include "platform/media/cameras.h"
#include "platform/media/media_plugin_library.h"

namespace dravik {

namespace {

const QString kNoCamera = "没有可用的摄像头";

// One video device through the plugin; its pictures come from the system's capture thread.
class PluginCamera : public FrameSource {
public:
    PluginCamera(const DravikCameraPlugin &plugin, int index)
        : m_plugin(plugin)
        , m_index(index)
    {
    }

    ~PluginCamera() override { stop(); }

    // This is no coroutine, so the StateError leaves the call itself rather than the task. A
    // repeated start keeps the open device.
    Task<> start() override
    {
        if (!m_camera)
            m_camera = m_plugin.open(m_index, &PluginCamera::deliver, this);
        if (!m_camera)
            throw StateError("摄像头无法打开");
        return ready();
    }

    void stop() override
    {
        if (m_camera)
            m_plugin.close(std::exchange(m_camera, nullptr));
    }

private:
    static void deliver(void *context, const uint8_t *rgba, int width, int height, int stride)
    {
        auto *camera = static_cast<PluginCamera *>(context);
        // The QImage only borrows the plugin's pixels; the copy owns its own and outlives this
        // call.
        emit camera->frame(QImage(rgba, width, height, stride, QImage::Format_RGBA8888).copy());
    }

    const DravikCameraPlugin &m_plugin;
    int m_index;
    void *m_camera = nullptr;
};

class SystemCameras : public Cameras {
public:
    explicit SystemCameras(QString folder)
        : m_folder(std::move(folder))
    {
    }

    std::unique_ptr<FrameSource> open(bool front) override
    {
        const auto &plugin = load();
        const int count = plugin.count();
        // This also keeps the modulo below from dividing by zero. With one device 1 % 1 is 0, so
        // both sides share it; with two it is 1.
        if (count <= 0)
            throw StateError(kNoCamera);
        // A desktop has no sides: the other camera is the next video device.
        return std::make_unique<PluginCamera>(plugin, front ? 0 : 1 % count);
    }

private:
    const DravikCameraPlugin &load()
    {
        // Only a successful load is remembered, so a failed one is tried again at the next open().
        if (m_plugin)
            return *m_plugin;
        const auto *plugin = loadMediaPlugin(m_folder);
        if (!plugin)
            throw StateError(kNoCamera);
        m_plugin = &plugin->cameras;
        return *m_plugin;
    }

    QString m_folder;
    const DravikCameraPlugin *m_plugin = nullptr;
};

} // namespace

std::shared_ptr<Cameras> systemCameras(const QString &pluginFolder)
{
    return std::make_shared<SystemCameras>(pluginFolder);
}

} // namespace dravik
