// Plays one voice message of the chat at a time. A tap on the message that loads or plays stops it; a tap on another
// stops the current one and starts the new one. Every attempt gets a player of its own, and players are stopped and
// let go one after another, so a new one starts only once the one before is gone.
#pragma once

#include "base/task.h"
#include "platform/media/voice_player.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

struct Platform;

enum class VoicePlaybackEvent { Playing, Completed, Stopped };

// One player for one attempt; tells its events through `happened` and a failure through `failed`.
class VoicePlaybackBackend : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Done once playback has started.
    virtual Task<> play(QString path) = 0;
    // Safe to call any number of times; a stop always wins over a play that is still starting.
    virtual Task<> stop() = 0;
    virtual void dispose() = 0;

signals:
    void happened(dravik::VoicePlaybackEvent event);
    void failed();
};

class PlatformVoicePlaybackBackend : public VoicePlaybackBackend {
    Q_OBJECT

public:
    explicit PlatformVoicePlaybackBackend(std::unique_ptr<VoicePlayer> player);

    Task<> play(QString path) override;
    Task<> stop() override;
    void dispose() override;

private:
    std::unique_ptr<VoicePlayer> m_player;
    bool m_stopped = false;
};

class VoicePlaybackController : public QObject {
    Q_OBJECT

public:
    using BackendFactory = std::function<std::unique_ptr<VoicePlaybackBackend>()>;
    using ErrorHandler = std::function<void(const QString &text)>;
    // Finds the voice file of the message, downloading it when needed.
    using PathResolver = std::function<Task<QString>()>;

    VoicePlaybackController(const Platform &platform, ErrorHandler onError, QObject *parent = nullptr);
    ~VoicePlaybackController() override;

    Task<> toggle(QString messageId, PathResolver resolvePath);
    // Done once the player is let go.
    Task<> stop();
    void dispose();

    const std::optional<QString> &loadingId() const { return m_loadingId; }
    const std::optional<QString> &playingId() const { return m_playingId; }

    // One player's go, closed on the chain once retired.
    struct Attempt;

signals:
    void changed();

private:
    void retireCurrent();
    void fail(int generation, const QString &text);
    void clear();
    void notify();

    BackendFactory m_createBackend;
    ErrorHandler m_onError;
    std::optional<QString> m_loadingId;
    std::optional<QString> m_playingId;
    int m_generation = 0;
    bool m_disposed = false;
    std::shared_ptr<Attempt> m_attempt;
    Task<> m_closeChain;
};

} // namespace dravik
