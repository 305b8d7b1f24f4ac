/*
 * Plays voice files through the media plugin, with a new player from each call of the factory. The
 * plugin is looked up in open(), which registers tell() with the object as its context, so plugin
 * events come back as the happened signal. Before a successful open(), play() and stop() do
 * nothing.
 */
#include "base/errors.h"
#include "platform/media/media_plugin_library.h"
#include "platform/media/voice_player.h"

namespace dravik {

namespace {

class PluginVoicePlayer : public VoicePlayer {
public:
    explicit PluginVoicePlayer(QString folder)
        : m_folder(std::move(folder))
    {
    }

    // The plugin holds this object as its callback context, so its player is closed before the
    // object goes.
    ~PluginVoicePlayer() override
    {
        if (m_player)
            m_plugin->close(m_player);
    }

    void open(const QString &path) override
    {
        const auto *plugin = loadMediaPlugin(m_folder);
        if (!plugin)
            throw StateError("播放组件无法加载");
        m_plugin = &plugin->player;
        m_player = m_plugin->open(pluginFileName(path).constData(), &PluginVoicePlayer::tell, this);
        if (!m_player)
            throw StateError("语音无法播放");
    }

    void play() override
    {
        if (m_player)
            m_plugin->play(m_player);
    }

    void stop() override
    {
        if (m_player)
            m_plugin->stop(m_player);
    }

private:
    // Any event other than playing or completed is reported as Stopped.
    static void tell(void *context, int event)
    {
        auto *player = static_cast<PluginVoicePlayer *>(context);
        if (event == DravikPlayerPlaying)
            emit player->happened(Event::Playing);
        else if (event == DravikPlayerCompleted)
            emit player->happened(Event::Completed);
        else
            emit player->happened(Event::Stopped);
    }

    QString m_folder;
    const DravikVoicePlayer *m_plugin = nullptr;
    void *m_player = nullptr;
};

} // namespace

VoicePlayerFactory systemVoicePlayers(const QString &pluginFolder)
{
    return [pluginFolder] { return std::make_unique<PluginVoicePlayer>(pluginFolder); };
}

} // namespace dravik
