// The call screen with real media: alice on the screen in this process, bob as a peer process with his own sound
// server, both in one room of the test media server.
#include "call_page_fixture.h"

#include "core/state/call_tracker.h"
#include "support/media/call_peer_process.h"
#include "support/media/pattern_camera.h"
#include "support/media/pulse_devices.h"
#include "support/media/test_media_server.h"
#include "support/screenshots.h"
#include "ui/calls/video_widget.h"

namespace dravik::test {
namespace {

// The two pitches tell the speakers apart: a device that picked up its own sound would not pass as
// hearing the other side.
constexpr int kAliceTone = 440;
constexpr int kBobTone = 1000;
class CallPageMediaTest : public CallPageFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from here, and GoogleTest then leaves out the test body, so the
        // members below are not used while they are null.
        if (const auto refusal = mediaTestsRefusal(); !refusal.isEmpty())
            GTEST_SKIP() << refusal.toStdString();
        alice = std::make_unique<PulseDevices>();
        bob = std::make_unique<PulseDevices>();
        mediaServer = std::make_unique<TestMediaServer>();
        // The variable applies to this whole process, in which Alice's client runs. Bob's process
        // is given his own sound server as an argument.
        qputenv("PULSE_SERVER", alice->server().toUtf8());
        domain().activity().setMediaServer(mediaServer->url(), TestMediaServer::kSecret);
        alice->playTone(kAliceTone);
        bob->playTone(kBobTone);
    }

    // The token is issued for this call and for Bob, so the call must already exist. The caller
    // has to hold on to the result for as long as Bob should take part.
    std::unique_ptr<CallPeerProcess> bobJoins(const QString &callId)
    {
        const auto token = domain().activity().mediaToken(callId, m_bobId).value("token").toString();
        return std::make_unique<CallPeerProcess>(bob->server(), mediaServer->url(), token, m_aliceId);
    }

    // media() is null before a join and after the call has ended, so it is tested before it is
    // used.
    bool joined(CallPage &call) { return call.media() && call.media()->connected() && !call.connecting(); }

    VideoWidget &video(const QString &name) { return *page().findChild<VideoWidget *>(name); }

    std::unique_ptr<PulseDevices> alice;
    std::unique_ptr<PulseDevices> bob;
    std::unique_ptr<TestMediaServer> mediaServer;
};

TEST_F(CallPageMediaTest, AVideoCallCarriesSoundAndPicturesBothWaysAndHangingUpFreesTheDevices)
{
    const auto id = ringFromBob("video");
    auto &call = openCall(id);
    click("call-video-accept");
    waitUntil([&] { return joined(call); });
    const auto peer = bobJoins(id);
    waitUntil([&] { return peer->said("joined"); });

    // Each side is checked for the other's tone, which proves the sound in both directions.
    waitUntil([&] { return alice->hears(kBobTone); });
    waitUntil([&] { return bob->hears(kAliceTone); });
    EXPECT_GT(alice->clientStreams(), 0) << "the core plays and records through this sound server";
    // The visibility test comes first, so a frame is not examined before the remote picture is on
    // show.
    waitUntil([&] { return shown("remote-video") && showsPattern(video("remote-video").frame()); });
    waitUntil([&] { return peer->said("sees-pattern"); });
    EXPECT_TRUE(shown("local-video-preview"));
    EXPECT_EQ(shownText("video-peer-heading"), "周明");
    EXPECT_EQ(control("camera-toggle")->label(), "关闭摄像头");
    saveScreenshots(*m_window, "call-video");

    click("microphone-toggle");
    settle();
    EXPECT_EQ(control("microphone-toggle")->label(), "已静音");
    // Muting is judged at Bob's end. The label alone would not prove that the sound has stopped.
    waitUntil([&] { return bob->silent(); });
    click("microphone-toggle");
    waitUntil([&] { return bob->hears(kAliceTone); });

    // Losing the focus stops nothing.
    state().platform().lifecycle->setState(Lifecycle::State::Inactive);
    settle();
    EXPECT_TRUE(call.media()->cameraEnabled());
    EXPECT_TRUE(bob->hears(kAliceTone));

    // Minimised, the camera stops and the sound goes on; back again, nothing turns the camera on by itself.
    state().platform().lifecycle->setState(Lifecycle::State::Hidden);
    // The camera stops some time after the window is hidden, hence the wait. Bob must still hear
    // Alice while it is off.
    waitUntil([&] { return !call.media()->cameraEnabled(); });
    EXPECT_EQ(call.noticeText(), "已暂停摄像头，返回后可手动开启");
    EXPECT_TRUE(bob->hears(kAliceTone));
    state().platform().lifecycle->setState(Lifecycle::State::Resumed);
    settle();
    EXPECT_FALSE(call.media()->cameraEnabled());
    EXPECT_FALSE(shown("local-video-preview"));

    click("call-end");
    // The call can read "ended" while the action is still running, so both conditions are awaited
    // before the media is checked.
    waitUntil([&] { return call.call().state() == "ended" && !call.busy(); });
    EXPECT_FALSE(call.media());
    // No client stream left on Alice's sound server means that microphone and speaker were really
    // released, not just that the screen changed.
    waitUntil([&] { return alice->clientStreams() == 0; });
    waitUntil([&] { return bob->silent(); });
    EXPECT_EQ(callButtons(), QStringList{"返回聊天"});
}

TEST_F(CallPageMediaTest, MuteTappedDuringTheJoinIsSilenceAtThePeer)
{
    const auto id = ringToBob("audio");
    auto &call = openCall(id);
    bobActs(id, "accept");
    const auto peer = bobJoins(id);
    // The media object appears before the connection is up. The test needs this gap, because the
    // button is pressed inside it.
    waitUntil([&] { return call.media() != nullptr; });
    // Stops the test if the join has already finished, since the press would then no longer fall
    // within it.
    ASSERT_FALSE(joined(call));
    click("microphone-toggle");
    waitUntil([&] { return joined(call); });
    // Alice hearing Bob shows that sound gets through, so Bob's silence below is the effect of
    // muting and not of a missing connection.
    waitUntil([&] { return peer->said("joined") && alice->hears(kBobTone); });
    EXPECT_TRUE(call.muted());
    EXPECT_TRUE(bob->silent());

    // Turning the microphone on again shows that it was working all along and had merely been
    // muted.
    click("microphone-toggle");
    waitUntil([&] { return bob->hears(kAliceTone); });
}

TEST_F(CallPageMediaTest, FailuresToJoinShowTheStatedTextAndOfferToJoinAgain)
{
    struct Case {
        QString name;
        std::function<void()> arrange;
        QString text;
    };
    // Each case spoils one thing that a join needs: the secret behind the token, the leave to use
    // the microphone, or the sound server.
    const QList<Case> cases{
        {"a bad token", [&] { domain().activity().setMediaServer(mediaServer->url(), "another secret"); },
         "媒体连接失败，请重试"},
        {"no leave to use the microphone", [&] { m_platform.permissions->microphoneAllowed = false; },
         "需要麦克风权限才能通话"},
        {"no sound server", [&] { qputenv("PULSE_SERVER", "unix:/nonexistent/socket"); }, "媒体连接失败，请重试"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        each.arrange();
        const auto id = ringToBob();
        auto &call = openCall(id);
        bobActs(id, "accept");
        waitUntil([&] { return call.errorText().has_value() && !call.connecting(); });
        EXPECT_EQ(call.errorText(), each.text);
        EXPECT_FALSE(call.media());
        EXPECT_TRUE(shown("call-reconnect"));
        saveScreenshots(*m_window, "call-join-failed");
        // Only the user joins again.
        emit state().callTracker().callEvent(CallRecord(domain().activity().call(id)));
        settle();
        // A further event about the accepted call must not start another join. That is left to the
        // button checked above.
        EXPECT_FALSE(call.connecting());

        // All three conditions are restored in each round, whichever one was spoilt, so that no
        // case carries over into the next.
        domain().activity().setMediaServer(mediaServer->url(), TestMediaServer::kSecret);
        m_platform.permissions->microphoneAllowed = true;
        qputenv("PULSE_SERVER", alice->server().toUtf8());
        // The first back ends the live call and stays on the page. The second leaves it, now that
        // the call is final.
        call.back();
        waitUntil([&] { return call.call().state() == "ended" && !call.busy(); });
        call.back();
        waitUntil([&] { return !pageOpen(); });
    }
}

TEST_F(CallPageMediaTest, ALostMediaServerAndAMissingCameraLeaveAVoiceCallOrAWayBack)
{
    // The camera count is set before the call opens, so that accepting with video finds no camera
    // and the call goes on as voice.
    m_platform.cameras->setCount(0);
    const auto id = ringFromBob("video");
    auto &call = openCall(id);
    click("call-video-accept");
    // The connection can be up while the camera is still being tried, so the notice is read after
    // that attempt has ended.
    waitUntil([&] { return joined(call) && !call.cameraBusy(); });
    EXPECT_EQ(call.noticeText(), "无法开启摄像头，已继续语音通话");
    EXPECT_TRUE(call.media()->connected());

    mediaServer->kill();
    waitUntil([&] { return call.errorText().has_value(); });
    EXPECT_EQ(call.errorText(), "媒体连接失败，请重试");
    EXPECT_FALSE(call.media());
    // Losing the media server does not end the call itself. It stays accepted, which is why
    // joining again is still on offer.
    EXPECT_TRUE(call.accepted());
    EXPECT_TRUE(shown("call-reconnect"));
}

} // namespace
} // namespace dravik::test
