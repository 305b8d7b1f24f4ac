// A call's media on Windows: this program joins a room of the Linux build's test media server, where the Linux
// test peer sends a tone and its test pattern, and sends the microphone's tone back. call_test.sh runs it in a
// network namespace with a sound server for each party, names the room's address in DRAVIK_CALL_URL and checks
// afterwards that each party's speaker played the other's tone.

#include "core/calls/livekit_call_media.h"
#include "windows_test.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QTest>

using namespace dravik;
using dravik::test::finished;

namespace {

// How long the tones are carried, for the speakers to hear them.
constexpr auto kTalk = std::chrono::seconds(4);

// A room token for the member, signed with the test media server's secret.
QString roomToken(const QString &memberId)
{
    const auto encode = [](const QByteArray &bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QJsonObject claims{{"sub", memberId}, {"video", QJsonObject{{"room", "call-1"}, {"roomJoin", true}}}};
    const auto signedPart =
        encode(R"({"alg":"HS256","typ":"JWT"})") + "." + encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const auto signature = QMessageAuthenticationCode::hash(signedPart, "media-secret", QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + "." + encode(signature));
}

} // namespace

class CallTest : public QObject {
    Q_OBJECT

private slots:
    void joinsHearsAndSeesThePeerAndLeavesCleanly()
    {
        const auto data = QCoreApplication::applicationDirPath() + "/../../data";
        const auto url = qEnvironmentVariable("DRAVIK_CALL_URL");
        QVERIFY(!url.isEmpty());
        const int handles = LiveKitCallMedia::heldCoreHandles();
        {
            LiveKitCallMedia media("bob", CallMediaDevices{data, systemCameras(data)});
            finished(media.connect(url, roomToken("alice")));
            finished(media.microphone(true));
            QVERIFY(media.connected());

            // The peer's pattern arrives as pictures of its size.
            QVERIFY(test::pumpUntil([&] {
                const auto view = media.video(false);
                return view && view->feed && view->feed->frame().width() == 320;
            }));
            test::pumpFor(kTalk);
            finished(media.close());
            QVERIFY(!media.connected());
        }
        QVERIFY(test::pumpUntil([&] { return LiveKitCallMedia::heldCoreHandles() == handles; }));
    }
};

namespace {
const bool registered = dravik::test::registerWindowsTest<CallTest>();
}

#include "call_test.moc"
