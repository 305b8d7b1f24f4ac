// The call screen's states, actions and texts against the stand-in, without joining media.
#include "call_page_fixture.h"

#include "base/time.h"
#include "core/state/call_tracker.h"
#include "support/screenshots.h"
#include "support/service/domain_refusal.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/message_window.h"

#include <QKeyEvent>

namespace dravik::test {
namespace {

class CallPageTest : public CallPageFixture {};

TEST_F(CallPageTest, RingingCallsOfferTheirButtonsAndBackSendsTheEndingActionUntilTheCallIsFinal)
{
    struct Case {
        bool incoming;
        QString mode;
        QStringList buttons;
        QString status;
        QString sent;
        QString finalStatus;
    };
    // The ending action depends on the direction: turning down an incoming call sends "reject",
    // while giving up an outgoing one sends "cancel".
    const QList<Case> cases{
        {true, "audio", {"拒绝", "接听"}, "邀请你语音通话", "reject", "已拒绝"},
        {true, "video", {"拒绝", "仅语音接听", "视频接听"}, "邀请你视频通话", "reject", "已拒绝"},
        {false, "audio", {"挂断"}, "等待对方接听…", "cancel", "已取消"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.sent.toStdString() + " " + each.mode.toStdString());
        const auto id = each.incoming ? ringFromBob(each.mode) : ringToBob(each.mode);
        auto &call = openCall(id);
        EXPECT_EQ(callButtons(), each.buttons);
        EXPECT_EQ(shownText("call-status"), each.status);
        EXPECT_EQ(shownText("call-peer-name"), "周明");
        EXPECT_FALSE(shown("microphone-toggle"));
        saveScreenshots(*m_window, "call-ringing-" + QString(each.incoming ? "incoming-" : "outgoing-") + each.mode);

        // Escape on a ringing call sends the ending action and keeps the page open. The page
        // closes further down, through the button that appears once the call is final.
        QTest::keyClick(&call, Qt::Key_Escape);
        EXPECT_TRUE(pageOpen()) << "a live call is ended, not left";
        waitUntil([&] { return !call.busy(); });
        EXPECT_EQ(sentActions(id), QStringList{each.sent});
        EXPECT_EQ(shownText("call-status"), each.finalStatus);
        EXPECT_EQ(callButtons(), QStringList{"返回聊天"});
        EXPECT_FALSE(call.errorText());
        if (each.incoming && each.mode == "audio")
            saveScreenshots(*m_window, "call-rejected");

        click("call-back-to-chat");
        waitUntil([&] { return !pageOpen(); });
    }
}

TEST_F(CallPageTest, AnActionRunningDisablesTheButtonsAndASecondPressIsIgnored)
{
    const auto id = ringFromBob();
    auto &call = openCall(id);
    server().faultRoute("POST", "/v1/calls/{call}/actions", standin::Fault::delayBy(2s));
    click("call-end");
    // Waits until the service has the request. From then on the answer is held back for two
    // seconds of the test's clock, and the page is sure to be busy.
    waitUntil([&] { return !server().logged("POST", "/v1/calls/" + id.toUtf8() + "/actions").isEmpty(); });
    settle();
    EXPECT_TRUE(call.busy());
    EXPECT_FALSE(control("call-end")->isEnabled());
    EXPECT_FALSE(control("call-accept")->isEnabled());
    // Calling the action directly goes round the disabled button, so this tests the page's own
    // guard against a second action.
    call.action("accept");
    m_clock.advance(2s);
    waitUntil([&] { return !call.busy(); });
    // The second action is dropped and not queued: even after the first has finished, "reject" is
    // all that was sent.
    EXPECT_EQ(sentActions(id), QStringList{"reject"});
}

TEST_F(CallPageTest, AnExpiredRingIsAskedAboutOneAtATimeAndShowsAsMissed)
{
    const auto id = ringToBob();
    auto &call = openCall(id);
    const auto path = "/v1/calls/" + id.toUtf8();
    // The state fetches a ringing call once when it hears of it; only the screen's polls are counted.
    waitUntil([&] { return !server().logged("GET", path).isEmpty(); });
    settle();
    // Counting starts from zero here, after the state's own first fetch is over.
    server().clearLog();
    server().faultRoute("GET", "/v1/calls/{call}", standin::Fault::delayBy(3s));
    // One second past the ring time, the screen asks the service whether the call is still
    // ringing. The answer is held back for three seconds.
    m_clock.advance(standin::Activity::kRingTime + 1s);
    waitUntil([&] { return server().logged("GET", path).size() == 1; });
    // Two separate steps of a second give the screen two chances to poll again while the first
    // poll is open. With the third step below, the three seconds are full and the answer arrives.
    m_clock.advance(1s);
    m_clock.advance(1s);
    settle();
    EXPECT_EQ(server().logged("GET", path).size(), 1) << "one poll at a time";
    m_clock.advance(1s);
    waitUntil([&] { return call.call().state() == "missed"; });
    EXPECT_EQ(shownText("call-status"), "未接听");
    EXPECT_EQ(callButtons(), QStringList{"返回聊天"});
}

TEST_F(CallPageTest, ACallGoneFromTheServiceEndsWithoutATextAndAFailedEndStillLetsTheUserLeave)
{
    const auto gone = ringFromBob();
    auto &first = openCall(gone);
    // The refusal tells the client that the call no longer exists. The page takes this as the end
    // of the call and not as an error, so a single back is enough to leave.
    m_service.refuseNext("POST", "/calls/{call}/actions", standin::DomainRefusal::notFound("通话不存在"));
    click("call-accept");
    waitUntil([&] { return !first.busy(); });
    EXPECT_EQ(first.call().state(), "ended");
    EXPECT_FALSE(first.errorText());
    EXPECT_FALSE(first.media());
    first.back();
    waitUntil([&] { return !pageOpen(); });

    const auto failing = ringFromBob();
    auto &second = openCall(failing);
    server().faultRoute("POST", "/v1/calls/{call}/actions", standin::Fault::refuse());
    click("call-end");
    waitUntil([&] { return !second.busy(); });
    EXPECT_EQ(second.errorText(), "通话操作失败，请重试");
    // The failed action leaves the call ringing. Escape would normally try to end such a call, but
    // after this failure it lets the user out.
    EXPECT_EQ(second.call().state(), "ringing");
    QTest::keyClick(&second, Qt::Key_Escape);
    waitUntil([&] { return !pageOpen(); });
}

TEST_F(CallPageTest, AStaleRingingEventNeverTakesBackAnAcceptedCall)
{
    const auto id = ringToBob();
    // The window is hidden before Bob accepts, so the join stops with a text for the user and the
    // test needs no media server.
    state().platform().lifecycle->setState(Lifecycle::State::Hidden);
    auto &call = openCall(id);
    bobActs(id, "accept");
    waitUntil([&] { return call.accepted(); });
    // The service already has the call as accepted. This copy, set back to "ringing", plays the
    // part of an event that arrives late.
    auto ringing = CallRecord(domain().activity().call(id)).withState("ringing");
    emit state().callTracker().callEvent(ringing);
    waitUntil([&] { return call.errorText().has_value(); });
    EXPECT_TRUE(call.accepted());
    EXPECT_EQ(call.errorText(), "请返回通话页面连接") << "hidden during the join";
    EXPECT_TRUE(shown("call-reconnect"));
}

TEST_F(CallPageTest, HangingUpWhileTheJoinWaitsForItsTokenLeavesNoMediaBehind)
{
    const auto id = ringToBob();
    auto &call = openCall(id);
    const auto tokenPath = "/v1/calls/" + id.toUtf8() + "/token";
    // Holding back the token stops the join at a known point, which leaves time to hang up in the
    // middle of it.
    server().faultRoute("POST", "/v1/calls/{call}/token", standin::Fault::delayBy(2s));
    bobActs(id, "accept");
    waitUntil([&] { return !server().logged("POST", tokenPath).isEmpty(); });
    EXPECT_TRUE(call.connecting());

    click("call-end");
    waitUntil([&] { return !call.busy(); });
    EXPECT_EQ(sentActions(id), QStringList{"hangup"});
    // The token arrives now, after the call has ended. The join has to notice this and give up
    // without opening media or showing an error.
    m_clock.advance(2s);
    waitUntil([&] { return !call.connecting(); });
    settle();
    EXPECT_FALSE(call.media());
    EXPECT_FALSE(call.errorText());
    EXPECT_EQ(call.call().state(), "ended");
    // A single token request shows that the abandoned join was not tried again.
    EXPECT_EQ(server().logged("POST", tokenPath).size(), 1);
}

TEST_F(CallPageTest, AnIncomingCallAnsweredElsewhereOpensNoMicrophoneHereButOffersToJoin)
{
    const auto id = ringFromBob();
    auto &call = openCall(id);
    // Alice's acceptance is entered on the service directly, as if it came from another of her
    // devices and not from this screen.
    domain().activity().act(id, m_aliceId, "accept");
    waitUntil([&] { return call.accepted(); });
    settle();
    EXPECT_FALSE(call.media());
    EXPECT_FALSE(call.connecting());
    // No token was asked for, so the screen did not even begin to join by itself.
    EXPECT_TRUE(server().logged("POST", "/v1/calls/" + id.toUtf8() + "/token").isEmpty());
    EXPECT_TRUE(shown("call-reconnect"));
    // The microphone button belongs to an accepted call and is shown, but there is no media yet
    // for it to act on.
    EXPECT_TRUE(shown("microphone-toggle"));
    EXPECT_FALSE(control("microphone-toggle")->isEnabled());
}

TEST_F(CallPageTest, InANarrowWindowTheInCallControlsWrapRatherThanSqueeze)
{
    const auto id = ringFromBob("video");
    auto &call = openCall(id);
    // Accepting on the service brings up the in-call controls without a join, which is all that a
    // test of the layout needs.
    domain().activity().act(id, m_aliceId, "accept");
    waitUntil([&] { return call.accepted(); });
    const QStringList names{"microphone-toggle", "audio-output-toggle", "camera-toggle", "camera-switch"};
    // Positions are measured within the window, so controls in the same row give the same number
    // even if their parents differ.
    const auto top = [&](const QString &name) { return control(name)->mapTo(m_window.get(), QPoint()).y(); };
    settle();
    // The first and the last control share a row at the fixture's width of 420.
    EXPECT_EQ(top("microphone-toggle"), top("camera-switch")) << "one row where they fit";

    m_window->resize(300, 760);
    settle();
    // At a width of 300 the four controls form two rows of two, the camera controls below the
    // sound controls.
    EXPECT_EQ(top("microphone-toggle"), top("audio-output-toggle"));
    EXPECT_EQ(top("camera-toggle"), top("camera-switch"));
    EXPECT_GT(top("camera-toggle"), top("microphone-toggle"));
    for (const auto &name : names) {
        const auto *each = control(name);
        // A control as wide as its size hint was not squeezed, and the rectangle below shows that
        // it was not pushed over the window's edge either.
        EXPECT_EQ(each->width(), each->sizeHint().width()) << name.toStdString();
        const QRect placed(each->mapTo(m_window.get(), QPoint()), each->size());
        EXPECT_TRUE(m_window->rect().contains(placed)) << name.toStdString();
    }
    saveScreenshots(*m_window, "call-controls-narrow");
}

TEST_F(CallPageTest, AnEndedOrDeletedCallOpensEndedAndADeletedConversationTakesThePageAway)
{
    const auto id = ringFromBob();
    domain().activity().setState(id, "ended");
    // Waits until the client itself has heard of the end, so that the page opens on a call already
    // known to be over.
    waitUntil([&] { return state().callTracker().isCallTerminal(id); });
    auto &ended = openCall(id);
    // The service goes back to "ringing" while the page is open. An ended page must not come to
    // life again.
    domain().activity().setState(id, "ringing");
    EXPECT_EQ(ended.call().state(), "ended");
    EXPECT_EQ(callButtons(), QStringList{"返回聊天"});
    ended.back();
    waitUntil([&] { return !pageOpen(); });

    const auto live = ringToBob();
    auto &open = openCall(live);
    domain().conversations().remove(m_directId);
    // The page goes away by itself here: the test neither presses a button nor calls back().
    waitUntil([&] { return !pageOpen(); });
    EXPECT_EQ(open.call().state(), "ended");
}

TEST_F(CallPageTest, TheDurationCountsFromAcceptanceWithinSevenDays)
{
    const auto id = ringToBob();
    bobActs(id, "accept");
    auto &call = openCall(id);
    struct Case {
        qint64 secondsAgo;
        QString shown;
    };
    // 307 seconds are 5 minutes and 7 seconds. Eight days are cut to seven, which is 604800
    // seconds or 10080 minutes, as there is no field for hours. An acceptance 60 seconds in the
    // future gives zero and not a negative time.
    for (const auto &[ago, text] : QList<Case>{{307, "05:07"}, {8 * 24 * 3600, "10080:00"}, {-60, "00:00"}}) {
        // The service's record is kept and just its acceptance time replaced. The text is read
        // straight after the event, without turning the loop.
        emit state().callTracker().callEvent(
            CallRecord(domain().activity().call(id))
                .mergedWith(CallRecord(QJsonObject{{"accepted_at", formatTime(now().addSecs(-ago))}})));
        EXPECT_EQ(call.durationText(), text);
    }
}

TEST_F(CallPageTest, OnlyOneCallPageIsOpenInTheWholeApplication)
{
    const auto first = ringFromBob();
    const auto second = ringToBob();
    CallPage::open(navigator(), state(), CallRecord(domain().activity().call(first)));
    CallPage::open(navigator(), state(), CallRecord(domain().activity().call(second)));
    settle();
    int pages = 0;
    for (auto *entry : navigator().entries())
        pages += qobject_cast<CallPage *>(entry) ? 1 : 0;
    // The second open() adds no page and does not replace the first: the page that is there still
    // shows the first call.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(CallPage::openOn(navigator())->call().id(), first);
}

TEST_F(CallPageTest, TheChatsCallButtonOpensTheCallScreenOnItsRecord)
{
    domain().directory().updateMemberSilently(m_bobId, {{"realtime_audio", true}});
    state().updateMember(serviceRecord(m_bobId));
    auto *chat = openDirectChat();
    waitUntil([&] { return !chat->messageWindow().loading(); });
    m_clock.advance(1s);
    settle();
    auto *button = chat->findChild<QAbstractButton *>("chat-audio-call");
    ASSERT_TRUE(button);
    button->click();
    waitUntil([&] { return CallPage::openOn(navigator()) != nullptr; });
    // The chat opened this page and openCall() was not used, so m_page has to be set by hand for
    // page() and shownText() to find it.
    m_page = CallPage::openOn(navigator());
    EXPECT_EQ(navigator().topPage(), m_page.data());
    EXPECT_EQ(page().call().calleeId(), m_bobId);
    EXPECT_EQ(shownText("call-status"), "等待对方接听…");
}

TEST_F(CallPageTest, APeerWithoutANameIsAColleague)
{
    const auto id = domain().activity().ring(m_directId, m_aliceId, m_bobId);
    // The members are emptied before the page opens, so it finds no name for Bob and falls back to
    // the general word.
    state().setMembers({});
    openCall(id);
    settle();
    EXPECT_EQ(shownText("call-peer-name"), "同事");
}

} // namespace
} // namespace dravik::test
