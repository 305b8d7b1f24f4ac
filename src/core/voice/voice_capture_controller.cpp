/*
 * Turns press, drag and release into one voice clip at a time. The controller's methods only
 * change the shared State and complete the capture's completers; runCapture does the work in one
 * pass, from permission through recording and handover to clean-up. Since it may resume after a
 * cancel or a dispose, it asks State::current after its waits before going on. State and Capture
 * are held by shared pointers, so the clean-up outlives the controller. A new capture can begin
 * only once the previous one has cleared State::active.
 */
#include "core/voice/voice_capture_controller.h"

#include "base/async.h"
#include "base/errors.h"
#include "base/ids.h"
#include "platform/platform.h"

#include <QFile>

#include <cmath>

namespace dravik {

namespace {

const QString kNoPermission = "请允许使用麦克风后再试";
const QString kTooShort = "说话时间太短";
const QString kNotSaved = "未能保存录音，请重试";
const QString kSendFailed = "语音发送失败，请重试";
const QString kRecordFailed = "录音失败，请重试";
const QString kCleanupFailed = "录音临时文件清理失败";
// Levels at or below this many dBFS show as nothing.
constexpr double kQuietestLevel = -60;

} // namespace

QString toString(VoiceCapturePhase phase)
{
    switch (phase) {
    case VoiceCapturePhase::Idle:
        return "VoiceCapturePhase.idle";
    case VoiceCapturePhase::Preparing:
        return "VoiceCapturePhase.preparing";
    case VoiceCapturePhase::Recording:
        return "VoiceCapturePhase.recording";
    case VoiceCapturePhase::Finishing:
        return "VoiceCapturePhase.finishing";
    }
    return {};
}

// One press, from begin to clean-up.
struct VoiceCaptureController::Capture {
    int pointer = 0;
    // Completed when recording begins, and again at the end of runCapture for a capture that never
    // got that far.
    Completer<> started;
    // Wakes runCapture from its wait while recording; a capture that is still preparing notices
    // the cancelled flag instead.
    Completer<> finishRequested;
    Completer<> done;
    bool cancelled = false;
    // Empty until the recorder has started, so time spent on the permission never counts as
    // length.
    std::optional<Duration> startedAt;
    std::optional<Duration> stoppedAt;
    Timer maxTimer;
    Timer ticker;
    Timer levels;
};

// What the controller and its captures share; a capture holds it to the end of its clean-up.
struct VoiceCaptureController::State {
    VoiceCaptureController::ClipHandler onClip;
    VoiceCaptureController::MessageHandler onMessage;
    VoiceCaptureController::RecorderFactory recorders;
    QString temporaryFolder;
    std::function<void()> listeners;

    VoiceCapturePhase phase = VoiceCapturePhase::Idle;
    bool cancelArmed = false;
    Duration elapsed{};
    qreal level = 0;
    bool disposed = false;
    std::shared_ptr<Capture> active;

    // False for good once the capture is cancelled, replaced or cleaned up, or the controller is
    // disposed.
    bool current(const Capture &capture) const { return !disposed && !capture.cancelled && active.get() == &capture; }

    void notify() const
    {
        if (!disposed && listeners)
            listeners();
    }

    void message(const QString &text) const
    {
        if (disposed || !onMessage)
            return;
        try {
            onMessage(text);
        } catch (...) {
            // A failing message changes nothing of the capture.
        }
    }

    void refreshElapsed(const Capture &capture)
    {
        if (!capture.startedAt)
            return;
        const auto until = capture.stoppedAt.value_or(uptime());
        // A stopped capture is measured to its stop, not to now. The upper bound absorbs a late
        // timer: 60.2 s is reported as 60 s.
        elapsed = std::clamp(until - *capture.startedAt, Duration::zero(), kMaxDuration);
    }

    Task<> finish(Capture &capture, bool cancel)
    {
        // Set even when finishing is already under way, so a cancel during the handover still
        // reaches the clip handler through isCancelled.
        if (cancel)
            capture.cancelled = true;
        // Only the first call stops the clock; later ones just wait for the same clean-up. When
        // the minute is up and the finger lifts later, the release neither changes the length nor
        // sends twice.
        if (!capture.finishRequested.done()) {
            capture.stoppedAt = uptime();
            capture.maxTimer.stop();
            capture.ticker.stop();
            capture.levels.stop();
            // The length must be final before finishRequested is completed, because runCapture
            // then compares it with the minimum.
            refreshElapsed(capture);
            phase = VoiceCapturePhase::Finishing;
            level = 0;
            capture.finishRequested.complete();
            notify();
        }
        return capture.done.task();
    }
};

namespace {

using State = VoiceCaptureController::State;
using Capture = VoiceCaptureController::Capture;

Task<> deleteFile(QString path)
{
    // A file that was never created counts as deleted.
    if (QFile::exists(path) && !QFile::remove(path))
        throw FileError("无法删除 " + path);
    return ready();
}

void add(QStringList &files, const QString &path)
{
    // The recorder may answer with the very path it was given, which is then listed once.
    if (!path.isEmpty() && !files.contains(path))
        files.append(path);
}

qreal levelOf(double decibels)
{
    // Infinite or NaN readings show as silence instead of passing through the clamp.
    if (!std::isfinite(decibels))
        return 0;
    // Maps -60 to 0 dBFS onto 0 to 1: -30 gives (-30 + 60) / 60 = 0.5, and anything above 0 stays
    // at 1.
    return std::clamp((decibels - kQuietestLevel) / -kQuietestLevel, 0.0, 1.0);
}

// Starts the readings of a capture whose recorder has started.
void startReadings(State &state, Capture &capture, VoiceRecorderBackend &backend)
{
    // The callbacks hold plain references, so these timers must be stopped before the backend and
    // the capture are let go.
    capture.levels.startRepeating(VoiceCaptureController::kLevelInterval, [&state, &capture, &backend] {
        if (!state.current(capture))
            return;
        state.level = levelOf(backend.amplitude());
        state.notify();
    });
    capture.ticker.startRepeating(VoiceCaptureController::kTickInterval, [&state, &capture] {
        if (!state.current(capture))
            return;
        state.refreshElapsed(capture);
        state.notify();
    });
    // A drag that is armed when the minute is up cancels.
    capture.maxTimer.start(VoiceCaptureController::kMaxDuration,
                           [&state, &capture] { state.finish(capture, state.cancelArmed); });
}

// One capture from the permission to the clean-up. A free coroutine, so it ends whether or not the controller lives.
Task<> runCapture(std::shared_ptr<State> state, std::shared_ptr<Capture> capture)
{
    QStringList files;
    std::unique_ptr<VoiceRecorderBackend> backend;
    bool recording = false;
    bool sending = false;
    std::exception_ptr failure;
    try {
        // Runs once; the loop exists so that each early break lands in the clean-up below.
        do {
            backend = state->recorders();
            const bool allowed = co_await backend->hasPermission();
            if (!state->current(*capture))
                break;
            if (!allowed) {
                state->message(kNoPermission);
                break;
            }
            const auto path = state->temporaryFolder + "/voice-" + newUuid() + ".m4a";
            // Listed before the start, so that a file left by a failed start is deleted too.
            add(files, path);
            // Set before the start, so a start that throws midway is also cancelled in the
            // clean-up.
            recording = true;
            co_await backend->start(path);
            if (!state->current(*capture))
                break;

            capture->startedAt = uptime();
            state->phase = VoiceCapturePhase::Recording;
            startReadings(*state, *capture, *backend);
            state->notify();
            capture->started.complete();

            co_await capture->finishRequested.task();
            capture->levels.stop();
            if (!state->current(*capture))
                break;
            // A press of 0.4 s ends here with recording still true, so the clean-up cancels the
            // recorder instead of saving.
            if (state->elapsed < VoiceCaptureController::kMinDuration) {
                state->message(kTooShort);
                break;
            }
            const auto recorded = co_await backend->stop();
            recording = false;
            if (recorded)
                add(files, *recorded);
            if (!state->current(*capture))
                break;
            if (!recorded || recorded->isEmpty()) {
                state->message(kNotSaved);
                break;
            }
            // From here on a failure is reported as one of sending, not of recording.
            sending = true;
            // Weak, so a handler that keeps isCancelled keeps neither object alive; it answers
            // true once either is gone.
            const std::weak_ptr<State> weakState = state;
            const std::weak_ptr<Capture> weakCapture = capture;
            const auto isCancelled = [weakState, weakCapture] {
                const auto alive = weakState.lock();
                const auto mine = weakCapture.lock();
                return !alive || !mine || !alive->current(*mine);
            };
            // The file is deleted after this wait, so the handler must be done with it when its
            // task completes.
            co_await state->onClip(VoiceClip{*recorded, state->elapsed, isCancelled});
        } while (false);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure after a cancel or a dispose is not reported, since the user no longer expects a
    // clip.
    if (failure && state->current(*capture))
        state->message(sending ? kSendFailed : kRecordFailed);

    // Covers the ways out that skipped finish, before the backend that the level timer reads goes
    // away.
    capture->maxTimer.stop();
    capture->ticker.stop();
    capture->levels.stop();
    if (backend) {
        if (recording && co_await settled(backend->cancel())) {
            const auto stopped = co_await settled(backend->stop());
            (void)stopped;
        }
        co_await settled(backend->dispose());
    }
    for (const auto &path : files) {
        if (co_await settled(deleteFile(path)))
            state->message(kCleanupFailed);
    }
    // Cleared before done is completed, so whoever waited for the end can begin again at once.
    if (state->active == capture) {
        state->active.reset();
        state->phase = VoiceCapturePhase::Idle;
        state->cancelArmed = false;
        state->level = 0;
        state->notify();
    }
    // Releases a begin that still waits because the capture ended before it recorded.
    capture->started.complete();
    capture->done.complete();
}

} // namespace

VoiceCaptureController::VoiceCaptureController(const Platform &platform, ClipHandler onClip, MessageHandler onMessage,
                                               QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>())
{
    m_state->onClip = std::move(onClip);
    m_state->onMessage = std::move(onMessage);
    m_state->temporaryFolder = platform.folders.temporary;
    m_state->recorders = [recorders = platform.voiceRecorders, permissions = platform.mediaPermissions] {
        return std::make_unique<PlatformVoiceRecorderBackend>(recorders(), permissions);
    };
    // Refers to the controller itself, so dispose must drop it before the controller is gone.
    m_state->listeners = [this] { emit changed(); };
}

VoiceCaptureController::~VoiceCaptureController()
{
    dispose();
}

Task<> VoiceCaptureController::begin(int pointer)
{
    auto &state = *m_state;
    if (state.disposed)
        return ready();
    if (!state.active) {
        auto capture = std::make_shared<Capture>();
        capture->pointer = pointer;
        // Must be in place before runCapture starts, since current compares against it.
        state.active = capture;
        state.phase = VoiceCapturePhase::Preparing;
        state.elapsed = Duration::zero();
        state.level = 0;
        state.cancelArmed = false;
        state.notify();
        runCapture(m_state, capture);
        return capture->started.task();
    }
    // A second finger cancels the recording.
    if (state.phase != VoiceCapturePhase::Finishing && state.active->pointer != pointer)
        return cancel();
    return ready();
}

void VoiceCaptureController::updateDrag(qreal dy)
{
    auto &state = *m_state;
    if (state.disposed || (state.phase != VoiceCapturePhase::Preparing && state.phase != VoiceCapturePhase::Recording))
        return;
    // An offset of -72 arms and -71 disarms again, so the user can drag back to keep the clip. An
    // offset that is not finite never arms.
    const bool armed = std::isfinite(dy) && dy <= -kCancelDistance;
    if (armed == state.cancelArmed)
        return;
    state.cancelArmed = armed;
    state.notify();
}

Task<> VoiceCaptureController::end(int pointer)
{
    auto &state = *m_state;
    if (!state.active)
        return ready();
    // The release of a different finger cancels instead of sending.
    if (state.active->pointer != pointer)
        return cancel();
    // A release before the recorder has started never sends.
    return state.finish(*state.active, state.cancelArmed || state.phase == VoiceCapturePhase::Preparing);
}

Task<> VoiceCaptureController::cancel()
{
    auto &state = *m_state;
    if (!state.active)
        return ready();
    return state.finish(*state.active, true);
}

void VoiceCaptureController::dispose()
{
    if (m_state->disposed)
        return;
    // The clean-up still runs and deletes its files, but tells nobody and sends nothing.
    m_state->disposed = true;
    // The disposed flag is already set, so this ends the capture without a last change signal.
    cancel();
    m_state->listeners = nullptr;
}

VoiceCapturePhase VoiceCaptureController::phase() const
{
    return m_state->phase;
}

bool VoiceCaptureController::cancelArmed() const
{
    return m_state->cancelArmed;
}

Duration VoiceCaptureController::elapsed() const
{
    return m_state->elapsed;
}

qreal VoiceCaptureController::level() const
{
    return m_state->level;
}

} // namespace dravik
