// The recorder behind a voice capture: asks for the microphone, records to a file, reports the input level, and
// stops, cancels and lets go. PlatformVoiceRecorderBackend runs on the platform's voice recorder.
#pragma once

#include "base/task.h"
#include "platform/media/voice_recorder.h"

#include <memory>
#include <optional>

namespace dravik {

class MediaPermissions;

class VoiceRecorderBackend {
public:
    virtual ~VoiceRecorderBackend() = default;

    virtual Task<bool> hasPermission() = 0;
    virtual Task<> start(QString path) = 0;
    // The input level now, in dBFS: 0 is full scale, negative below it.
    virtual double amplitude() = 0;
    // The recorded file's path, or none.
    virtual Task<std::optional<QString>> stop() = 0;
    virtual Task<> cancel() = 0;
    virtual Task<> dispose() = 0;
};

class PlatformVoiceRecorderBackend : public VoiceRecorderBackend {
public:
    PlatformVoiceRecorderBackend(std::unique_ptr<VoiceRecorder> recorder,
                                 std::shared_ptr<MediaPermissions> permissions);

    Task<bool> hasPermission() override;
    Task<> start(QString path) override;
    double amplitude() override;
    Task<std::optional<QString>> stop() override;
    Task<> cancel() override;
    Task<> dispose() override;

private:
    std::unique_ptr<VoiceRecorder> m_recorder;
    std::shared_ptr<MediaPermissions> m_permissions;
    QString m_path;
};

} // namespace dravik
