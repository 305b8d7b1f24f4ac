/*
 * Records voice through the media plugin, with a new recorder from each call of the factory.
 * start() looks up the plugin and keeps its handle; stop() and cancel() both give that handle up.
 * Without one, the level is minus infinity, the time is zero and stop() returns false.
 */
#include "base/errors.h"
#include "platform/media/media_plugin_library.h"
#include "platform/media/voice_recorder.h"

#include <cmath>

namespace dravik {

namespace {

class PluginVoiceRecorder : public VoiceRecorder {
public:
    explicit PluginVoiceRecorder(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // A recorder destroyed while recording cancels it.
    ~PluginVoiceRecorder() override { cancel(); }

    void start(const QString &path) override
    {
        const auto *plugin = loadMediaPlugin(m_folder);
        if (!plugin)
            throw StateError("录音组件无法加载");
        m_plugin = &plugin->recorder;
        m_recording = m_plugin->start(pluginFileName(path).constData());
        if (!m_recording)
            throw StateError("没有可用的麦克风");
    }

    double level() const override { return m_recording ? m_plugin->level(m_recording) : -INFINITY; }

    double seconds() const override { return m_recording ? m_plugin->seconds(m_recording) : 0; }

    // The handle is cleared as it is passed on, so the destructor's cancel() finds nothing to end
    // twice.
    bool stop() override { return m_recording && m_plugin->stop(std::exchange(m_recording, nullptr)) != 0; }

    void cancel() override
    {
        if (m_recording)
            m_plugin->cancel(std::exchange(m_recording, nullptr));
    }

private:
    QString m_folder;
    const DravikVoiceRecorder *m_plugin = nullptr;
    void *m_recording = nullptr;
};

} // namespace

VoiceRecorderFactory systemVoiceRecorders(const QString &pluginFolder)
{
    return [pluginFolder] { return std::make_unique<PluginVoiceRecorder>(pluginFolder); };
}

} // namespace dravik
