// The other party of a call test, in a process of its own so that it has a sound server of its own: it joins a room
// with the core's microphone and speaker and a pattern camera, and says what it sees. It reads commands, one a line
// ("mute", "unmute"), and leaves the room when its input closes.
// Usage: call-peer CORE_FOLDER URL TOKEN PEER_ID
#include "core/calls/livekit_call_media.h"
#include "support/media/pattern_camera.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

using namespace dravik;

class Peer : public QObject {
public:
    Peer(QString folder, QString peerId)
        : m_media(std::make_shared<LiveKitCallMedia>(
              peerId, CallMediaDevices{folder, std::make_shared<test::PatternCameras>()}))
    {
        QObject::connect(m_media.get(), &CallMedia::changed, this, [this] { watchVideo(); });
        QObject::connect(&m_input, &QSocketNotifier::activated, this, [this] { readCommand(); });
    }

    Task<> join(QString url, QString token)
    {
        try {
            co_await m_media->connect(url, token);
            co_await m_media->microphone(true);
            co_await m_media->camera(true);
            say("joined");
        } catch (const std::exception &error) {
            say(QString("failed ") + error.what());
        }
    }

private:
    void say(const QString &line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    void watchVideo()
    {
        const auto view = m_media->video(false);
        if (!view || !view->feed || view->key == m_watched)
            return;
        m_watched = view->key;
        QObject::connect(view->feed, &VideoFeed::frameChanged, this, [this, feed = view->feed] {
            if (!m_seen && feed && test::showsPattern(feed->frame())) {
                m_seen = true;
                say("sees-pattern");
            }
        });
    }

    void readCommand()
    {
        char line[64] = {};
        const auto size = ::read(0, line, sizeof line - 1);
        if (size <= 0) {
            m_input.setEnabled(false);
            leave();
            return;
        }
        const auto command = QByteArray(line, int(size)).trimmed();
        if (command == "mute" || command == "unmute")
            m_media->microphone(command == "unmute");
    }

    Task<> leave()
    {
        co_await settled(m_media->close());
        QCoreApplication::quit();
    }

    std::shared_ptr<LiveKitCallMedia> m_media;
    QSocketNotifier m_input{0, QSocketNotifier::Read};
    QString m_watched;
    bool m_seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 5)
        return 2;
    Peer peer(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[4]));
    peer.join(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    return application.exec();
}
