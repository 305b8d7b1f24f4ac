// Two parties in one room of the test media server: this process and a peer process, each with its own sound server.
#include "core/calls/livekit_call_media.h"

#include "base/errors.h"
#include "support/media/call_peer_process.h"
#include "support/media/pattern_camera.h"
#include "support/media/pulse_devices.h"
#include "support/media/test_media_server.h"
#include "support/paths.h"
#include "support/service/activity.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

using test::PulseDevices;

// The two tones differ so that a sound server hearing one of them shows whose audio came through.
constexpr int kOurTone = 440;
constexpr int kPeerTone = 1000;
// Each test gets two sound servers, one for this process and one for the peer, and a media server
// of its own. They are held by pointers because SetUp() creates them after it knows that media
// tests can run here.
class LiveKitCallMediaTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp() returns at once and the test body does not run, so the null pointers
        // are not touched.
        if (const auto refusal = test::mediaTestsRefusal(); !refusal.isEmpty())
            GTEST_SKIP() << refusal.toStdString();
        ours = std::make_unique<PulseDevices>();
        theirs = std::make_unique<PulseDevices>();
        server = std::make_unique<test::TestMediaServer>();
        // The core opens the sound server that the environment names when a session joins.
        qputenv("PULSE_SERVER", ours->server().toUtf8());
    }

    QString token(const QString &member) const
    {
        // All tokens are signed for "call-1", which is what brings the two parties together.
        return standin::signMediaToken(test::TestMediaServer::kSecret, member, "call-1");
    }

    std::unique_ptr<LiveKitCallMedia>
    session(std::shared_ptr<Cameras> cameras = std::make_shared<test::PatternCameras>())
    {
        // This session is told the other party's id, bob, while the tests join it with alice's
        // token; the peer process gets the same pair the other way round.
        return std::make_unique<LiveKitCallMedia>("bob", CallMediaDevices{test::buildPath("data"), std::move(cameras)});
    }

    std::unique_ptr<PulseDevices> ours;
    std::unique_ptr<PulseDevices> theirs;
    std::unique_ptr<test::TestMediaServer> server;
};

TEST_F(LiveKitCallMediaTest, PartiesHearAndSeeEachOtherAndMuteIsSilenceAtThePeer)
{
    ours->playTone(kOurTone);
    theirs->playTone(kPeerTone);
    test::CallPeerProcess peer(theirs->server(), server->url(), token("bob"), "alice");
    auto media = session();
    test::wait(media->connect(server->url(), token("alice")));
    test::wait(media->microphone(true));
    test::wait(media->camera(true));
    EXPECT_TRUE(media->connected());
    EXPECT_TRUE(media->cameraEnabled());
    test::waitUntil([&] { return peer.said("joined"); });

    test::waitUntil([&] { return ours->hears(kPeerTone); });
    test::waitUntil([&] { return theirs->hears(kOurTone); });
    // The peer's view can exist before a frame has arrived, so view, feed and picture are all
    // checked again on each try.
    test::waitUntil([&] {
        const auto view = media->video(false);
        return view && view->feed && test::showsPattern(view->feed->frame());
    });
    test::waitUntil([&] { return peer.said("sees-pattern"); });
    const auto local = media->video(true);
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->cover);
    EXPECT_TRUE(local->mirrored);

    test::wait(media->microphone(false));
    test::waitUntil([&] { return theirs->silent(); });
    // Muting stops what we send and leaves what we receive, so the peer's tone goes on.
    EXPECT_TRUE(ours->hears(kPeerTone));
    test::wait(media->microphone(true));
    test::waitUntil([&] { return theirs->hears(kOurTone); });

    // A count above zero during the call shows that the counter works; otherwise the zero at the
    // end would prove nothing.
    EXPECT_GT(LiveKitCallMedia::heldCoreHandles(), 0);
    test::wait(media->close());
    EXPECT_FALSE(media->connected());
    EXPECT_FALSE(media->video(false));
    test::waitUntil([&] { return theirs->silent(); });
    // The count is taken after the object is gone as well, so it covers what close() releases and
    // what the destructor does.
    media.reset();
    EXPECT_EQ(LiveKitCallMedia::heldCoreHandles(), 0) << "a finished call holds nothing of the core";
}

TEST_F(LiveKitCallMediaTest, RepeatedCallsHoldNothingOnceClosed)
{
    ours->playTone(kOurTone);
    // The count must return to zero after each round, so something left over by one call shows in
    // that call and does not add up unseen.
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        auto media = session();
        test::wait(media->connect(server->url(), token("alice")));
        test::wait(media->microphone(true));
        test::wait(media->camera(true));
        test::wait(media->close());
        media.reset();
        EXPECT_EQ(LiveKitCallMedia::heldCoreHandles(), 0);
    }
}

TEST_F(LiveKitCallMediaTest, CameraOffOvertakesAQueuedEnableAndSwitchingTurnsToTheOtherCamera)
{
    auto cameras = std::make_shared<test::PatternCameras>();
    auto media = session(cameras);
    test::wait(media->connect(server->url(), token("alice")));
    // Neither task is waited for here, so the switch-off arrives while the enable is still queued.
    // Both tasks must finish, and no camera may be opened in between.
    const auto enable = media->camera(true);
    const auto disable = media->camera(false);
    test::wait(enable);
    test::wait(disable);
    EXPECT_TRUE(cameras->opened().isEmpty());
    EXPECT_FALSE(media->cameraEnabled());

    test::wait(media->switchCamera());
    EXPECT_TRUE(cameras->opened().isEmpty()) << "nothing to switch without a published camera";

    test::wait(media->camera(true));
    const auto front = media->video(true);
    test::wait(media->switchCamera());
    // The list records each opening, true for the front camera and false for the back one. The
    // enable and the switch account for the two entries; the earlier calls added none.
    EXPECT_EQ(cameras->opened(), (QList<bool>{true, false}));
    const auto back = media->video(true);
    ASSERT_TRUE(front && back);
    // A new key marks the picture as coming from another camera, and the mirroring follows the
    // camera: on for the front, off for the back.
    EXPECT_NE(front->key, back->key);
    EXPECT_TRUE(front->mirrored);
    EXPECT_FALSE(back->mirrored);

    const auto first = media->close();
    // This fails if the second close is done while the first is still running, when a caller would
    // take the session for ended too early.
    EXPECT_FALSE(media->close().done() && !first.done()) << "a second close is the first one";
    test::wait(first);
    test::wait(media->close());
}

TEST_F(LiveKitCallMediaTest, FailuresEndTheSessionWithoutAHang)
{
    auto refused = session();
    // A token that cannot be read fails the connect with a TransportError, and close() must still
    // finish on a session that did not join.
    EXPECT_NO_THROW(test::failure<TransportError>(refused->connect(server->url(), "not-a-token")));
    test::wait(refused->close());

    auto joined = session();
    test::wait(joined->connect(server->url(), token("alice")));
    server->kill();
    // Nothing here tells the session that the server is gone; it has to find out by itself and
    // report it through lost().
    test::waitUntil([&] { return joined->lost(); });
    EXPECT_FALSE(joined->connected());
    test::wait(joined->close());

    // With zero cameras, enabling fails with a StateError but the call stays usable enough to be
    // closed in the normal way.
    auto withoutCamera = session(std::make_shared<test::PatternCameras>(0));
    // The fixture's server was killed above, so the last part needs another one.
    auto again = test::TestMediaServer();
    test::wait(withoutCamera->connect(again.url(), token("alice")));
    EXPECT_NO_THROW(test::failure<StateError>(withoutCamera->camera(true)));
    EXPECT_FALSE(withoutCamera->cameraEnabled());
    test::wait(withoutCamera->close());
}

TEST(LiveKitCallMediaLoading, AMissingCoreFailsTheConnect)
{
    // The folder from which the core is loaded does not exist, so connect() fails while loading
    // and the address is of no importance. This test stands outside the fixture and runs without
    // sound or media servers.
    LiveKitCallMedia media("bob", CallMediaDevices{test::buildPath("no-such-folder"), nullptr});
    const auto error = test::failure<StateError>(media.connect("ws://127.0.0.1:9", "token"));
    EXPECT_TRUE(error.message().startsWith("媒体组件无法加载")) << error.message().toStdString();
    test::wait(media.close());
}

} // namespace
} // namespace dravik
