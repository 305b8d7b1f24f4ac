// Records one voice message at a time for the chat: the hold-to-talk button's gesture becomes begin, updateDrag, end
// and cancel. It asks for the microphone, records to a temporary file, tracks the length and the input level, lets a
// drag upwards cancel, keeps a clip between one second and a minute, hands it over, and deletes every file it made.
// A capture's clean-up belongs to the capture, so it runs to its end also when the controller goes first.
#pragma once

#include "base/clock.h"
#include "core/chat/attachment_sending.h"
#include "core/voice/voice_recorder_backend.h"

#include <QObject>

#include <functional>
#include <memory>

namespace dravik {

struct Platform;

enum class VoiceCapturePhase { Idle, Preparing, Recording, Finishing };

QString toString(VoiceCapturePhase phase);

class VoiceCaptureController : public QObject {
    Q_OBJECT

public:
    static constexpr Duration kMaxDuration = 60s;
    static constexpr Duration kMinDuration = 1s;
    static constexpr Duration kTickInterval = 100ms;
    static constexpr Duration kLevelInterval = 80ms;
    // Dragging up by this many logical pixels arms cancelling.
    static constexpr qreal kCancelDistance = 72;

    using ClipHandler = std::function<Task<>(VoiceClip clip)>;
    using MessageHandler = std::function<void(const QString &text)>;
    using RecorderFactory = std::function<std::unique_ptr<VoiceRecorderBackend>()>;

    VoiceCaptureController(const Platform &platform, ClipHandler onClip, MessageHandler onMessage,
                           QObject *parent = nullptr);
    ~VoiceCaptureController() override;

    // Done when recording has started, or when the capture ended without recording.
    Task<> begin(int pointer);
    // dy: the pointer's vertical offset from the press, negative upwards.
    void updateDrag(qreal dy);
    // Done when the capture's clean-up has ended.
    Task<> end(int pointer);
    Task<> cancel();
    void dispose();

    VoiceCapturePhase phase() const;
    bool cancelArmed() const;
    Duration elapsed() const;
    // The input level, 0 to 1.
    qreal level() const;

signals:
    void changed();

public:
    struct State;
    struct Capture;

private:
    std::shared_ptr<State> m_state;
};

} // namespace dravik
