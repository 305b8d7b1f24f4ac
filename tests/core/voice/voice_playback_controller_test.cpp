// Voice playback through the real player, on a private sound server whose speaker the test records.
#include "core/voice/voice_playback_controller.h"

#include "base/async.h"
#include "base/errors.h"
#include "support/media/pulse_devices.h"
#include "support/media/sound_files.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// Takes the path by value, so the coroutine keeps its own copy even if it resumes after the
// caller's string is gone.
Task<QString> pathOf(QString path)
{
    co_return path;
}

// The co_return is never reached, but it makes this a coroutine. Without it the error would be
// thrown by the call itself and not come through the task.
Task<QString> unreachable()
{
    throw TransportError("连接中断");
    co_return QString();
}

// The controller is declared last and so destroyed first, while the error list, the clips' folder
// and the sound server are still there.
class VoicePlaybackTest : public testing::Test {
protected:
    VoicePlaybackTest()
    {
        qputenv("PULSE_SERVER", devices.server().toUtf8());
        controller =
            std::make_unique<VoicePlaybackController>(m_platform, [this](const QString &text) { errors.append(text); });
    }

    // A voice clip of a steady tone, as the recorder writes them.
    QString clip(const QString &name, int hertz, double seconds)
    {
        return writeToneClip(folder.filePath(name + ".m4a"), hertz, seconds);
    }

    PulseDevices devices;
    TestPlatform test;
    Platform m_platform = test.platform();
    QTemporaryDir folder;
    QStringList errors;
    std::unique_ptr<VoicePlaybackController> controller;
};

TEST_F(VoicePlaybackTest, ATapPlaysOnTheSpeakerATapOnAnotherSwitchesAndATapOnTheSameStops)
{
    // Twenty seconds outlast the steps below, so silence comes from a tap and not from a clip's
    // end. The two pitches tell which clip is heard.
    const auto low = clip("low", 440, 20);
    const auto high = clip("high", 1000, 20);
    // Loading lasts until the file is at hand.
    const Completer<QString> download;
    // Not waited for, since loading can't end before the download completes. The lambda holds a
    // copy of the completer that shares its state with the original.
    controller->toggle("a", [download] { return download.task(); });
    EXPECT_EQ(controller->loadingId(), "a");
    EXPECT_FALSE(controller->playingId());
    download.complete(low);
    waitUntil([&] { return controller->playingId() == "a"; });
    EXPECT_FALSE(controller->loadingId());
    waitUntil([&] { return devices.hears(440); });

    controller->toggle("b", [high] { return pathOf(high); });
    waitUntil([&] { return controller->playingId() == "b"; });
    waitUntil([&] { return devices.hears(1000); });
    EXPECT_EQ(devices.clientStreams(), 1) << "the first player is gone before the second plays";

    wait(controller->toggle("b", [high] { return pathOf(high); }));
    EXPECT_FALSE(controller->playingId());
    // The controller's state is settled once the toggle is done, but the sound server follows in
    // its own time, so these are polled.
    waitUntil([&] { return devices.silent(); });
    waitUntil([&] { return devices.clientStreams() == 0; });
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(VoicePlaybackTest, AClipPlaysToItsEndAndFailuresAreToldWithTheirText)
{
    const auto shortClip = clip("short", 440, 0.5);
    controller->toggle("a", [shortClip] { return pathOf(shortClip); });
    // Nothing is playing before the start either, so without this wait the next one could pass too
    // early.
    waitUntil([&] { return controller->playingId() == "a"; });
    waitUntil([&] { return !controller->playingId(); });
    EXPECT_TRUE(errors.isEmpty());

    // A second tap while it loads stops it, and the file that comes later plays nowhere.
    const Completer<QString> download;
    controller->toggle("late", [download] { return download.task(); });
    // This one is waited for while the download is still open: stopping must not depend on the
    // file arriving.
    wait(controller->toggle("late", [download] { return download.task(); }));
    download.complete(shortClip);
    // The checks below are about something that must not happen, so the late file gets its chance
    // to play first.
    settle();
    EXPECT_FALSE(controller->loadingId());
    EXPECT_FALSE(controller->playingId());
    EXPECT_EQ(devices.clientStreams(), 0);

    // The first failure is in getting the file, the second in playing one that did arrive, and
    // each has its own text.
    wait(controller->toggle("b", [] { return unreachable(); }));
    const auto broken = folder.filePath("broken.m4a");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not audio");
    // Closing writes the buffered bytes out before the player opens the file.
    file.close();
    wait(controller->toggle("c", [broken] { return pathOf(broken); }));
    // Comparing the whole list also shows that the stopped load above reported no error.
    EXPECT_EQ(errors, (QStringList{"语音加载失败，请检查网络或文件访问权限后重试", "语音播放失败，请重试"}));
    EXPECT_FALSE(controller->loadingId());
    EXPECT_FALSE(controller->playingId());
}

} // namespace
} // namespace dravik::test
