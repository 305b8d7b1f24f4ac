// The real-time media core's Windows build, loaded by the program's own code from the application's data folder and
// spoken to through its requests and events.

#include "core/calls/livekit_core.h"
#include "windows_test.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTest>

using namespace dravik;
using dravik::test::finished;

class MediaCoreTest : public QObject {
    Q_OBJECT

private slots:
    void answersAtOnceAndLaterThroughItsEvents()
    {
        auto &core = LiveKitCore::open(QCoreApplication::applicationDirPath() + "/../../data");

        // A request answered at once: the core's own audio devices, which it opens whatever the machine has.
        lk::FfiRequest devices;
        devices.mutable_new_platform_audio();
        const auto audio = core.request(devices);
        QVERIFY(audio.has_new_platform_audio());
        if (audio.new_platform_audio().has_platform_audio())
            LiveKitCore::drop(audio.new_platform_audio().platform_audio().handle().id());

        // One answered later, on the core's thread, and handed to this one: a room on a port where nothing listens.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const auto port = closed.serverPort();
        closed.close();
        lk::FfiRequest request;
        auto *connect = request.mutable_connect();
        connect->set_url(QString("ws://127.0.0.1:%1").arg(port).toStdString());
        connect->set_token("token");
        connect->mutable_options()->set_connect_timeout_ms(5000);
        const auto event = finished(core.requestLater(request));
        QVERIFY(event.has_connect());
        QVERIFY(event.connect().has_error());
        QVERIFY(!event.connect().error().empty());
    }
};

namespace {
const bool registered = dravik::test::registerWindowsTest<MediaCoreTest>();
}

#include "media_core_test.moc"
