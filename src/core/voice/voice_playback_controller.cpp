/*
 * Plays one message at a time through an attempt that owns a single-use backend. A toggle retires
 * the current attempt, resolves the path, waits for the close chain and only then creates the next
 * player. The generation number ties these waits together: a toggle, stop, failure or dispose
 * raises it, and work that resumes with an older number gives up. Retired attempts are closed in
 * order on m_closeChain, which is also what stop hands back to wait on.
 */
#include "core/voice/voice_playback_controller.h"

#include "base/async.h"
#include "platform/platform.h"

namespace dravik {

namespace {

const QString kLoadFailed = "语音加载失败，请检查网络或文件访问权限后重试";
const QString kPlayFailed = "语音播放失败，请重试";

} // namespace

PlatformVoicePlaybackBackend::PlatformVoicePlaybackBackend(std::unique_ptr<VoicePlayer> player)
    : m_player(std::move(player))
{
    connect(m_player.get(), &VoicePlayer::happened, this, [this](VoicePlayer::Event event) {
        switch (event) {
        case VoicePlayer::Event::Playing:
            emit happened(VoicePlaybackEvent::Playing);
            break;
        case VoicePlayer::Event::Completed:
            emit happened(VoicePlaybackEvent::Completed);
            break;
        case VoicePlayer::Event::Stopped:
            emit happened(VoicePlaybackEvent::Stopped);
            break;
        }
    });
}

Task<> PlatformVoicePlaybackBackend::play(QString path)
{
    // A stop is final for this backend, so a play that comes after it does nothing.
    if (m_stopped)
        return ready();
    m_player->open(path);
    // Tested again so that a stop arriving during the open still wins.
    if (!m_stopped)
        m_player->play();
    return ready();
}

Task<> PlatformVoicePlaybackBackend::stop()
{
    m_stopped = true;
    m_player->stop();
    return ready();
}

void PlatformVoicePlaybackBackend::dispose()
{
    // Must be the last call: the player is gone afterwards, and play and stop use it without a
    // test.
    disconnect(m_player.get(), nullptr, this, nullptr);
    m_player.reset();
}

struct VoicePlaybackController::Attempt {
    std::shared_ptr<VoicePlaybackBackend> backend;
    // Starts out completed, so closeAfter can wait on it even when play threw before returning a
    // task.
    Task<> play = ready();
};

namespace {

// Closes of retired attempts run one after another, also after the controller has gone.
Task<> closeAfter(Task<> previous, std::shared_ptr<VoicePlaybackController::Attempt> attempt);

} // namespace

VoicePlaybackController::VoicePlaybackController(const Platform &platform, ErrorHandler onError, QObject *parent)
    : QObject(parent)
    , m_createBackend(
          [players = platform.voicePlayers] { return std::make_unique<PlatformVoicePlaybackBackend>(players()); })
    , m_onError(std::move(onError))
    , m_closeChain(ready())
{
}

VoicePlaybackController::~VoicePlaybackController()
{
    dispose();
}

Task<> VoicePlaybackController::toggle(QString messageId, PathResolver resolvePath)
{
    if (m_disposed)
        co_return;
    // The message may still be loading; a second tap stops it in that state as well.
    const auto &shown = m_playingId ? m_playingId : m_loadingId;
    if (shown && *shown == messageId) {
        co_await stop();
        co_return;
    }
    const int generation = ++m_generation;
    retireCurrent();
    m_loadingId = messageId;
    m_playingId.reset();
    notify();

    QString path;
    try {
        path = co_await resolvePath();
    } catch (...) {
        fail(generation, kLoadFailed);
        co_return;
    }
    const auto current = [this, generation] { return !m_disposed && m_generation == generation; };
    if (!current())
        co_return;
    // The path may be ready before the old player is closed. Another tap can come during this
    // wait, hence the second test.
    co_await m_closeChain;
    if (!current())
        co_return;

    std::exception_ptr failure;
    try {
        auto attempt = std::make_shared<Attempt>();
        attempt->backend = m_createBackend();
        m_attempt = attempt;
        auto *backend = attempt->backend.get();
        const auto mine = [this, current, attempt] { return current() && m_attempt == attempt; };
        // The handler holds the attempt, which owns the backend this connection hangs on; the
        // disconnect in retireCurrent breaks that circle.
        connect(backend, &VoicePlaybackBackend::happened, this, [this, mine, messageId](VoicePlaybackEvent event) {
            if (!mine())
                return;
            if (event == VoicePlaybackEvent::Playing) {
                m_loadingId.reset();
                m_playingId = messageId;
                notify();
            } else {
                stop();
            }
        });
        connect(backend, &VoicePlaybackBackend::failed, this, [this, generation] { fail(generation, kPlayFailed); });
        attempt->play = backend->play(path);
        co_await attempt->play;
    } catch (...) {
        failure = std::current_exception();
    }
    // Does nothing if the failed signal has already reported this attempt, or if the user has
    // stopped it.
    if (failure)
        fail(generation, kPlayFailed);
}

Task<> VoicePlaybackController::stop()
{
    if (m_disposed)
        return m_closeChain;
    ++m_generation;
    retireCurrent();
    clear();
    notify();
    return m_closeChain;
}

void VoicePlaybackController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_generation;
    retireCurrent();
    clear();
}

void VoicePlaybackController::fail(int generation, const QString &text)
{
    if (m_disposed || generation != m_generation)
        return;
    // Makes each attempt fail at most once: after a failure of generation 4 the number is 5, and a
    // second report for 4 is dropped.
    ++m_generation;
    retireCurrent();
    clear();
    notify();
    if (m_onError)
        m_onError(text);
}

void VoicePlaybackController::retireCurrent()
{
    auto attempt = std::exchange(m_attempt, nullptr);
    if (!attempt)
        return;
    // Events that the player sends while it closes must not reach the message that follows it.
    disconnect(attempt->backend.get(), nullptr, this, nullptr);
    // The new close waits for the earlier ones and becomes the end of the chain.
    m_closeChain = closeAfter(m_closeChain, std::move(attempt));
}

void VoicePlaybackController::clear()
{
    m_loadingId.reset();
    m_playingId.reset();
}

void VoicePlaybackController::notify()
{
    if (!m_disposed)
        emit changed();
}

namespace {

Task<> closeAfter(Task<> previous, std::shared_ptr<VoicePlaybackController::Attempt> attempt)
{
    co_await previous;
    // The first stop interrupts a play that is still starting. Once that play has settled, the
    // second stop catches a sound that began in between, and only then is the player let go.
    const auto stopped = co_await settled(attempt->backend->stop());
    co_await settled(attempt->play);
    co_await settled(attempt->backend->stop());
    attempt->backend->dispose();
    (void)stopped;
}

} // namespace

} // namespace dravik
