// The system's voice recorder through the media plugin, on a private sound server whose microphone plays a tone.
#include "base/errors.h"
#include "platform/media/voice_recorder.h"
#include "support/media/pulse_devices.h"
#include "support/media/sound_files.h"
#include "support/paths.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(VoiceRecorderTest, RecordsTheMicrophoneAsAacLcInAnM4aFileWithItsLevel)
{
    test::PulseDevices devices;
    // PulseAudio clients read this variable to find their server, so it has to be set before the
    // recorder connects.
    qputenv("PULSE_SERVER", devices.server().toUtf8());
    devices.playTone(440);
    QTemporaryDir folder;
    const auto path = folder.filePath("voice.m4a");

    auto recorder = systemVoiceRecorders(test::buildPath("data"))();
    recorder->start(path);
    test::waitUntil([&] { return recorder->seconds() >= 2.0; });
    EXPECT_GT(recorder->level(), -20.0) << "the tone is loud";
    // The probe needs a finished file: an MP4 container usually gets its index only when the
    // recording is closed, so stop() comes first.
    ASSERT_TRUE(recorder->stop());

    const auto info = test::probeMedia(path);
    const auto stream = info.value("streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value("codec_name").toString(), "aac");
    EXPECT_EQ(stream.value("profile").toString(), "LC");
    EXPECT_EQ(stream.value("sample_rate").toString(), "44100");
    EXPECT_EQ(stream.value("channels").toInt(), 2);
    const double seconds = info.value("format").toObject().value("duration").toString().toDouble();
    // Polling and stopping take time of their own, so anything from 1.7 to 2.3 seconds passes.
    EXPECT_NEAR(seconds, 2.0, 0.3);
    EXPECT_NEAR(stream.value("bit_rate").toString().toDouble(), 128000, 40000);
}

TEST(VoiceRecorderTest, WithoutAMicrophoneOrThePluginRecordingFailsAtTheStart)
{
    // No server listens here, so the first folder fails for want of a microphone and the second
    // for want of the plugin.
    qputenv("PULSE_SERVER", "unix:/nonexistent/socket");
    QTemporaryDir folder;
    for (const auto &plugin : {test::buildPath("data"), test::buildPath("no-such-folder")}) {
        // Making the recorder must succeed even without the plugin; an exception here would escape
        // the EXPECT_THROW below.
        auto recorder = systemVoiceRecorders(plugin)();
        EXPECT_THROW(recorder->start(folder.filePath("voice.m4a")), StateError) << plugin.toStdString();
        // After a failed start there is no recording to finish, which stop() reports as false
        // instead of throwing.
        EXPECT_FALSE(recorder->stop());
    }
}

} // namespace
} // namespace dravik
