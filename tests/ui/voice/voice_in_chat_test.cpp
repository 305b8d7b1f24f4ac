// Voice messages in the chat: a held button records and sends one, and a tap plays one on the speaker.
#include "../calls/call_page_fixture.h"
#include "support/media/pulse_devices.h"
#include "support/media/sound_files.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/message_window.h"
#include "ui/voice/hold_to_talk_button.h"
#include "ui/voice/voice_message_content.h"
#include "ui/voice/voice_recording_overlay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace dravik::test {
namespace {

// Runs voice messages through a whole chat page, with the sound devices supplied by the test. The
// one tone serves both directions: it is what the speaker must be heard playing, and what the
// microphone picks up during a recording. Each test points PULSE_SERVER at its own devices before
// it opens the chat, then follows the page's progress through widget texts. The sent message is
// read from the domain, not from the page.
constexpr int kTone = 440;

class VoiceInChatTest : public CallPageFixture {};

TEST_F(VoiceInChatTest, ATapPlaysTheMessageOnTheSpeakerAndTheNextStopsIt)
{
    PulseDevices devices;
    // The PulseAudio client takes its server from this variable, so it must be set before anything
    // connects for playback.
    qputenv("PULSE_SERVER", devices.server().toUtf8());
    QTemporaryDir folder;
    const auto clip = writeToneClip(folder.filePath("clip.m4a"), kTone, 20);
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The id and version must match file_id and file_version in the message posted below, which is
    // how the two are tied together.
    m_service.files().put("voice-1", 1, file.readAll(), {{"name", "语音.m4a"}});
    domain().conversations().post(m_directId, m_bobId, "voice",
                                  {{"file_id", "voice-1"}, {"file_version", 1}, {"duration_ms", 20000}});

    auto *chat = openDirectChat();
    waitUntil([&] { return chat->findChild<VoiceMessageContent *>("message-voice") != nullptr; });
    // The bubble is looked up anew each time, so the test does not depend on the page keeping the
    // same widget when the state changes.
    const auto bubble = [&] { return chat->findChild<VoiceMessageContent *>("message-voice"); };

    QTest::mouseClick(bubble(), Qt::LeftButton, {}, QPoint(10, 10));
    // The name begins with the length, so only its end is compared. "点按停止" alone would also match
    // while the clip is loading.
    waitUntil([&] { return bubble()->accessibleName().endsWith("正在播放，点按停止"); });
    waitUntil([&] { return devices.hears(kTone); });
    QTest::mouseClick(bubble(), Qt::LeftButton, {}, QPoint(10, 10));
    waitUntil([&] { return bubble()->accessibleName().endsWith("点按播放"); });
    waitUntil([&] { return devices.silent(); });
}

} // namespace
} // namespace dravik::test

namespace dravik::test {
namespace {

TEST_F(VoiceInChatTest, AHeldButtonRecordsAndSendsAVoiceMessageOfTheHeldLengthAndLeavesNoFile)
{
    PulseDevices devices;
    qputenv("PULSE_SERVER", devices.server().toUtf8());
    devices.playTone(kTone);
    auto *chat = openDirectChat();
    waitUntil([&] { return !chat->messageWindow().loading(); });
    auto *voiceMode = chat->findChild<QAbstractButton *>("voice-mode-button");
    ASSERT_TRUE(voiceMode);
    voiceMode->click();
    settle();
    auto *button = chat->findChild<HoldToTalkButton *>("hold-to-talk");
    ASSERT_TRUE(button && button->isVisible());

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(40, 20));
    m_clock.advance(HoldToTalkButton::kHoldFor);
    // Waits until a release would send. Letting go while the microphone is still being prepared
    // cancels instead.
    waitUntil([&] { return button->label() == "松开发送"; });
    auto *overlay = chat->findChild<VoiceRecordingOverlay *>("voice-recording-overlay");
    EXPECT_TRUE(overlay && overlay->isVisible());
    // The microphone delivers its sound as it comes.
    QElapsedTimer recording;
    recording.start();
    waitUntil([&] { return recording.elapsed() >= 1500; });
    // Two times run here: the 1.5 real seconds let sound arrive, while the length comes from the
    // test clock. That is why duration_ms is exactly 2000 and not about 1500.
    m_clock.advance(2s);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(40, 20));

    const auto sentVoice = [&]() -> std::optional<QJsonObject> {
        for (const auto &message : domain().conversations().messages(m_directId)) {
            if (message.value("kind").toString() == "voice")
                return message;
        }
        return std::nullopt;
    };
    waitUntil([&] { return sentVoice().has_value(); });
    const auto body = sentVoice()->value("body").toObject();
    EXPECT_EQ(body.value("duration_ms").toInteger(), 2000);
    EXPECT_FALSE(body.value("file_id").toString().isEmpty());
    // The message can be there before the page has finished with the recording, so the overlay and
    // the folder are checked only once the button is back to its resting label.
    waitUntil([&] { return button->label() == "按住说话"; });
    EXPECT_FALSE(overlay->isVisible());
    // Only names beginning with "voice-" are looked at, so the pattern has to follow the
    // recorder's file names.
    EXPECT_TRUE(QDir(m_platform.platform().folders.temporary).entryList({"voice-*"}, QDir::Files).isEmpty());
}

} // namespace
} // namespace dravik::test
