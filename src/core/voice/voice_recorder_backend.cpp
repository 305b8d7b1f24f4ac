/*
 * Adapts the platform's recorder and microphone permission to the task-based backend that a voice
 * capture drives.
 */
#include "core/voice/voice_recorder_backend.h"

#include "base/async.h"
#include "platform/media/media_permissions.h"

namespace dravik {

PlatformVoiceRecorderBackend::PlatformVoiceRecorderBackend(std::unique_ptr<VoiceRecorder> recorder,
                                                           std::shared_ptr<MediaPermissions> permissions)
    : m_recorder(std::move(recorder))
    , m_permissions(std::move(permissions))
{
}

Task<bool> PlatformVoiceRecorderBackend::hasPermission()
{
    // Without a permission object the microphone counts as allowed.
    return m_permissions ? m_permissions->microphone() : ready(true);
}

Task<> PlatformVoiceRecorderBackend::start(QString path)
{
    m_recorder->start(path);
    // Kept only after the recorder accepted the start, for stop to answer with.
    m_path = path;
    return ready();
}

double PlatformVoiceRecorderBackend::amplitude()
{
    return m_recorder->level();
}

Task<std::optional<QString>> PlatformVoiceRecorderBackend::stop()
{
    // None tells the capture that no recording was saved.
    if (!m_recorder->stop())
        return ready(std::optional<QString>());
    return ready(std::optional<QString>(m_path));
}

Task<> PlatformVoiceRecorderBackend::cancel()
{
    m_recorder->cancel();
    return ready();
}

Task<> PlatformVoiceRecorderBackend::dispose()
{
    // Also reached after a finished stop, since runCapture disposes of its backend in each case.
    m_recorder->cancel();
    return ready();
}

} // namespace dravik
