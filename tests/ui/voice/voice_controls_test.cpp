// The voice controls: the hold-to-talk gesture, the recording overlay's texts and the voice bubble.
#include "base/async.h"
#include "support/manual_clock.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/voice/hold_to_talk_button.h"
#include "ui/voice/voice_message_content.h"
#include "ui/voice/voice_mode_icon.h"
#include "ui/voice/voice_recording_overlay.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// Drives the voice controls on their own, with no chat page around them. The gesture tests write
// the button's callbacks as strings into one ordered list and compare it whole, so a missing,
// extra or misplaced callback fails. Hold time passes through clock.advance(), and settle()
// follows it before the test goes on with a started hold. The overlay and bubble tests set the
// state by hand, compare the resulting texts and widths, and save screenshots of a few states.
class HoldToTalkTest : public testing::Test {
protected:
    HoldToTalkTest()
        : button({.onStart = [this](int pointer) { return noteStart(pointer); },
                  .onDrag = [this](qreal dy) { calls.append("drag " + QString::number(dy)); },
                  .onEnd = [this](int) { calls.append("end"); },
                  .onCancel = [this] { calls.append("cancel"); }},
                 &lifecycle)
    {
        button.resize(240, HoldToTalkButton::kHeight);
        button.show();
    }

    Task<> noteStart(int)
    {
        calls.append("start");
        return ready();
    }

    void press() { QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(120, 20)); }
    void release() { QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(120, 20)); }
    void dragTo(int y)
    {
        // A move changes no button, so the event names NoButton and lists the left one as still
        // held. sendEvent() delivers it before returning, which lets the event live on the stack.
        QMouseEvent move(QEvent::MouseMove, QPointF(120, y), button.mapToGlobal(QPointF(120, y)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(&button, &move);
    }

    // The button comes last because it keeps a pointer to lifecycle and its callbacks write to
    // calls: members are built in this order and destroyed in reverse.
    ManualClock clock;
    Lifecycle lifecycle;
    QStringList calls;
    HoldToTalkButton button;
};

TEST_F(HoldToTalkTest, AHoldStartsAndADragBeforeItCountsWhileAQuickTapDoesNothing)
{
    press();
    // One millisecond short of the hold. The second that passes after the release shows that the
    // press left nothing behind that could still start.
    clock.advance(HoldToTalkButton::kHoldFor - 1ms);
    release();
    clock.advance(1s);
    EXPECT_TRUE(calls.isEmpty()) << "a tap within the hold";

    press();
    // y is -60, above the button, and the drag is measured from the press at y 20: -60 - 20 = -80.
    // It comes before the hold counts, so it must be kept and reported after "start".
    dragTo(20 - 80);
    clock.advance(HoldToTalkButton::kHoldFor);
    settle();
    dragTo(20 - 10);
    release();
    EXPECT_EQ(calls, (QStringList{"start", "drag -80", "drag -10", "end"}));
}

TEST_F(HoldToTalkTest, ASecondPressTheSystemOrLeavingTheWindowCancelsOnce)
{
    struct Case {
        QString name;
        std::function<void()> interrupt;
    };
    const QList<Case> cases{
        {"a second press", [&] { QTest::mousePress(&button, Qt::RightButton, {}, QPoint(60, 20)); }},
        {"the system", [&] { button.cancelGesture(); }},
        {"leaving the window", [&] { lifecycle.setState(Lifecycle::State::Inactive); }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        calls.clear();
        // The last interruption leaves the state Inactive, so each case sets its own starting
        // state and the cases can be reordered.
        lifecycle.setState(Lifecycle::State::Resumed);
        press();
        clock.advance(HoldToTalkButton::kHoldFor);
        settle();
        each.interrupt();
        // The button is let go after the cancel, which must add neither an "end" nor a second
        // "cancel".
        release();
        // "drag 0" appears without any move: the current offset is reported once after the start,
        // even when it is zero.
        EXPECT_EQ(calls, (QStringList{"start", "drag 0", "cancel"}));
        EXPECT_FALSE(button.ownsPointer(HoldToTalkButton::kMousePointer));
    }
    calls.clear();
    button.cancelGesture();
    button.setEnabledForTalk(false);
    press();
    clock.advance(1s);
    release();
    EXPECT_TRUE(calls.isEmpty()) << "nothing tracked, and a disabled button ignores the press";
}

TEST(VoiceRecordingOverlayTest, ItSaysWhatReleasingDoesAndWarnsInTheLastTenSeconds)
{
    VoiceRecordingOverlay overlay;
    struct Case {
        bool preparing;
        bool armed;
        Duration elapsed;
        QString title;
        QString hint;
        QString remaining;
    };
    // The warning counts down to 60 seconds: at 49 s there are 11 left and no text, at 50 s it
    // says 10, and at 59.5 s the half second left is rounded up to 1. While preparing, 55 s gives
    // no warning.
    const QList<Case> cases{
        {true, false, 55s, "正在准备麦克风", "松开即可取消", ""},
        {false, false, 49s, "松开发送", "49 秒 · 上滑取消", ""},
        {false, false, 50s, "松开发送", "50 秒 · 上滑取消", "还可录制 10 秒"},
        {false, true, 59'500ms, "松开取消", "移回按住区继续录音", "还可录制 1 秒"},
    };
    for (const auto &each : cases) {
        overlay.setState(each.preparing, each.armed, each.elapsed, 0.5);
        EXPECT_EQ(overlay.title(), each.title);
        EXPECT_EQ(overlay.hint(), each.hint);
        EXPECT_EQ(overlay.remaining(), each.remaining);
    }
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));

    QWidget window;
    window.resize(420, 600);
    auto *shown = new VoiceRecordingOverlay(&window);
    // No layout holds the overlay, so its geometry is set by hand. The window owns it as its
    // parent.
    shown->setGeometry(window.rect());
    shown->setState(false, false, 52s, 0.6);
    saveScreenshots(window, "voice-recording-overlay");
    shown->setState(false, true, 20s, 0);
    saveScreenshots(window, "voice-recording-overlay-armed");
}

TEST(VoiceMessageContentTest, TheBubbleGrowsWithTheLengthWithinAMinuteAndATapToggles)
{
    // Lengths below one second get the width of one second, and those above sixty the width of
    // sixty. Only the width is capped: the 75-second bubble below still says 75.
    for (const auto &[seconds, width] : QList<std::pair<int, int>>{{0, 89}, {1, 89}, {10, 117}, {60, 177}, {75, 177}})
        EXPECT_EQ(VoiceMessageContent::widthFor(seconds), width) << seconds;

    int taps = 0;
    VoiceMessageContent bubble(75, false, [&] { ++taps; });
    EXPECT_EQ(bubble.shownText(), "75″");
    EXPECT_EQ(bubble.accessibleName(), "75 秒语音，点按播放");
    // The first flag is loading and the second playing, as the two expected names show.
    bubble.setState(true, false);
    EXPECT_EQ(bubble.accessibleName(), "75 秒语音，正在加载，点按停止");
    bubble.setState(false, true);
    EXPECT_EQ(bubble.accessibleName(), "75 秒语音，正在播放，点按停止");
    QTest::mouseClick(&bubble, Qt::LeftButton, {}, QPoint(30, 13));
    EXPECT_EQ(taps, 1);

    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *theirs = new VoiceMessageContent(3, false, [] {});
    auto *mine = new VoiceMessageContent(42, true, [] {});
    mine->setState(true, false);
    // Adding a widget to the layout makes the row its parent, so the row deletes all three.
    layout->addWidget(theirs);
    layout->addWidget(mine);
    layout->addWidget(new VoiceModeIcon);
    row.resize(420, 60);
    saveScreenshots(row, "voice-bubbles");
}

} // namespace
} // namespace dravik::test
