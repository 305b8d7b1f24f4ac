// Voice capture with the real recorder, on a private sound server whose microphone plays a tone. The length of a
// clip is told by the replaceable clock; the sound itself is recorded as it comes.
#include "core/voice/voice_capture_controller.h"

#include "support/manual_clock.h"
#include "support/media/pulse_devices.h"
#include "support/media/sound_files.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

constexpr qint64 kSoundMilliseconds = 2000;

// Members are destroyed in reverse order, so the controller goes first, while the lists its
// callbacks write to, the platform and the sound server still exist.
class VoiceCaptureTest : public testing::Test {
protected:
    VoiceCaptureTest()
    {
        // Set before any controller exists, so that the recorder finds the private server and not
        // the desktop's own.
        qputenv("PULSE_SERVER", devices.server().toUtf8());
        devices.playTone(440);
    }

    // Built on first use and then kept, so the cases of a loop run on one controller and also show
    // that a dropped capture leaves it ready for the next.
    VoiceCaptureController &controller()
    {
        if (!m_controller) {
            m_controller = std::make_unique<VoiceCaptureController>(
                m_platform, [this](VoiceClip clip) { return keep(clip); },
                [this](const QString &text) { messages.append(text); });
        }
        return *m_controller;
    }

    QStringList leftovers() const { return QDir(m_platform.folders.temporary).entryList({"voice-*"}, QDir::Files); }

    // The clip as it was handed over, with the file's probe: the file is gone once the capture has ended.
    Task<> keep(VoiceClip clip)
    {
        // Asked now and stored as a plain value, because the clip's function could answer
        // differently once the capture is over.
        cancelledAtHandover.append(clip.isCancelled());
        clips.append(clip);
        probes.append(probeMedia(clip.path));
        return ready();
    }

    // The microphone delivers sound as it comes, so two seconds of it take two seconds.
    void recordSound()
    {
        QElapsedTimer recording;
        recording.start();
        waitUntil([&] { return recording.elapsed() >= kSoundMilliseconds; });
    }

    ManualClock clock;
    PulseDevices devices;
    TestPlatform test;
    Platform m_platform = test.platform();
    QStringList messages;
    QList<VoiceClip> clips;
    QList<bool> cancelledAtHandover;
    QList<QJsonObject> probes;
    std::unique_ptr<VoiceCaptureController> m_controller;
};

TEST_F(VoiceCaptureTest, AHeldButtonSendsAnAacClipOfTheHeldLengthWithALiveLevelAndLeavesNoFile)
{
    auto &voice = controller();
    wait(voice.begin(1));
    EXPECT_EQ(voice.phase(), VoiceCapturePhase::Recording);
    recordSound();
    // The level is read after real sound has come in and the clock has moved by one level
    // interval.
    clock.advance(VoiceCaptureController::kLevelInterval);
    EXPECT_GT(voice.level(), 0.5) << "the tone is loud";
    // The interval already spent is taken off, so the button is held for exactly 2s on the clock.
    clock.advance(2s - VoiceCaptureController::kLevelInterval);
    EXPECT_EQ(voice.elapsed(), 2s);

    // The wait covers the handover and the clean-up, so the checks below may expect the clip and
    // no file.
    wait(voice.end(1));
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].duration, 2s);
    EXPECT_EQ(cancelledAtHandover, QList<bool>{false});
    const auto stream = probes[0].value("streams").toArray().at(0).toObject();
    EXPECT_EQ(stream.value("codec_name").toString(), "aac");
    EXPECT_EQ(stream.value("profile").toString(), "LC");
    EXPECT_EQ(stream.value("sample_rate").toString(), "44100");
    EXPECT_EQ(stream.value("channels").toInt(), 2);
    // The clip's duration comes from the clock and is exact. The file's length depends on sound
    // recorded in real time, so it only has a lower bound.
    EXPECT_GE(probes[0].value("format").toObject().value("duration").toString().toDouble(), 1.5);
    EXPECT_TRUE(clips[0].path.endsWith(".m4a"));
    EXPECT_TRUE(QFileInfo(clips[0].path).fileName().startsWith("voice-"));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(voice.phase(), VoiceCapturePhase::Idle);
}

TEST_F(VoiceCaptureTest, TooShortDraggedAwayAndSecondFingerSendNothingAndLeaveNoFile)
{
    struct Case {
        QString name;
        Duration held;
        std::function<void(VoiceCaptureController &)> during;
        bool sent;
        QStringList messages;
    };
    // The shortest clip that is sent lasts 1s; 999ms is too short and is the one case that tells
    // the person why. Reaching the cancel distance exactly is enough to cancel. A drag to -100
    // that comes back to -71 still sends, so the farthest point doesn't decide.
    const QList<Case> cases{
        {"exactly a second", 1s, [](auto &) {}, true, {}},
        {"too short", 999ms, [](auto &) {}, false, {"说话时间太短"}},
        {"dragged up", 2s, [](auto &voice) { voice.updateDrag(-VoiceCaptureController::kCancelDistance); }, false, {}},
        {"dragged up and back",
         2s,
         [](auto &voice) {
             voice.updateDrag(-100);
             voice.updateDrag(-71);
         },
         true,
         {}},
        {"a second finger", 2s, [](auto &voice) { voice.begin(2); }, false, {}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        // The fixture's lists outlive a round, so clips and messages from the case before must not
        // be counted again.
        clips.clear();
        messages.clear();
        auto &voice = controller();
        wait(voice.begin(1));
        clock.advance(each.held);
        each.during(voice);
        wait(voice.end(1));
        EXPECT_EQ(clips.size(), each.sent ? 1 : 0);
        EXPECT_EQ(messages, each.messages);
        EXPECT_TRUE(leftovers().isEmpty());
        EXPECT_EQ(voice.phase(), VoiceCapturePhase::Idle);
    }
}

TEST_F(VoiceCaptureTest, AMinuteEndsTheRecordingAndARefusedMicrophoneRecordsNothing)
{
    auto &voice = controller();
    wait(voice.begin(1));
    // The clock goes 5s past the limit, yet the clip must be 60s long. Nobody calls end here, so
    // there is no task to wait for and the phase is polled.
    clock.advance(VoiceCaptureController::kMaxDuration + 5s);
    waitUntil([&] { return voice.phase() == VoiceCapturePhase::Idle; });
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips[0].duration, 60s);

    // The controller already exists, so this also shows that permission is asked at each begin and
    // not just once.
    test.permissions->microphoneAllowed = false;
    wait(voice.begin(1));
    EXPECT_EQ(messages, QStringList{"请允许使用麦克风后再试"});
    EXPECT_EQ(voice.phase(), VoiceCapturePhase::Idle);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(VoiceCaptureTest, DisposingDuringTheUploadSendsNothingMoreAndStillDeletesTheFile)
{
    // Holds the upload open until the test completes it, so the controller can be destroyed in the
    // middle.
    Completer<> upload;
    std::function<bool()> cancelled;
    auto controller = std::make_unique<VoiceCaptureController>(
        m_platform,
        [&](VoiceClip clip) {
            // Keeping a copy of the function lets the test ask after the controller is gone. It
            // also marks the moment the upload has started.
            cancelled = clip.isCancelled;
            return upload.task();
        },
        [this](const QString &text) { messages.append(text); });
    wait(controller->begin(1));
    clock.advance(2s);
    // Not waited for here: the task can't finish before the upload does, and that is completed
    // further down.
    const auto done = controller->end(1);
    waitUntil([&] { return cancelled != nullptr; });
    EXPECT_FALSE(cancelled());
    controller.reset();
    EXPECT_TRUE(cancelled());
    // The upload ends after the controller's destruction, and the capture's task must still finish
    // and delete the file.
    upload.complete();
    waitUntil([&] { return done.done(); });
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace dravik::test
