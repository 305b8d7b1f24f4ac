/*
 * Runs one call from ringing to its end: user actions go out as requests, and the records that
 * come back, arrive as call events or are polled after expiry are merged into m_call, whose state
 * decides whether media is joined or dropped. A hang-up, a change of session or a deleted
 * conversation can overtake a running task, so actions, joins and camera changes check again after
 * they wait. Two generation counters mark joins and camera changes as outdated, and disconnect()
 * raises both. Changes reach the view through rebuild(), which queues one refresh.
 */
#include "ui/calls/call_page.h"

#include "base/async.h"
#include "base/errors.h"
#include "core/api/api.h"
#include "core/calls/call_token_record.h"
#include "core/calls/livekit_call_media.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "platform/media/media_permissions.h"
#include "ui/calls/call_view.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"

#include <QKeyEvent>

namespace dravik {

namespace {

const QString kActionFailed = "通话操作失败，请重试";
const QString kReturnToJoin = "请返回通话页面连接";
const QString kMicrophoneRefused = "需要麦克风权限才能通话";
const QString kMediaFailed = "媒体连接失败，请重试";

// A join that failed with one of the screen's own texts.
class JoinFailure : public Error {
public:
    using Error::Error;
};

bool isLive(const QString &state)
{
    return state == "ringing" || state == "accepted";
}

// A record without an expiry time never counts as expired.
bool hasExpired(const CallRecord &call)
{
    const auto expires = call.expiresAt();
    return expires && *expires < now();
}

// For 403 and 404 the callers mark the call "ended" on this screen. Other failures may pass, so
// they leave its state alone.
bool isGone(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &error) {
        return error.status() == 403 || error.status() == 404;
    } catch (...) {
        return false;
    }
}

// A JoinFailure carries a text meant for the user; everything else, such as a timeout or an API
// error, becomes the general media text.
QString joinFailureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const JoinFailure &error) {
        return error.message();
    } catch (...) {
        return kMediaFailed;
    }
}

ApiPath callPath(const CallRecord &call)
{
    return ApiPath("calls") / call.id();
}

// Media sessions close one after another, and a close outlives the screen that started it.
Task<> closeAfter(Task<> previous, std::shared_ptr<CallMedia> media)
{
    // This works on its own copies and never touches the page, so it can finish after the page is
    // destroyed.
    co_await previous;
    if (media)
        co_await settled(media->close());
}

Task<> untilClosed(Task<QVariant> page)
{
    co_await settled(page);
}

} // namespace

// The api, user id and session generation are kept as they are at opening; sameSession() compares
// against them later. m_call must have its final starting state before the view is built, because
// the view reads the page in its constructor.
CallPage::CallPage(AppState &state, CallRecord call, QWidget *parent)
    : Page({}, parent)
    , m_state(state)
    , m_opened(call)
    , m_call(std::move(call))
    , m_owner(state.api())
    , m_ownerId(state.userId())
    , m_loginGeneration(state.sessionGeneration())
    , m_closeChain(ready())
{
    setObjectName("call-page");
    setProperty("callId", m_call.id());
    m_foreground = state.platform().lifecycle->state() != Lifecycle::State::Hidden;
    // An outgoing video call turns its camera on with the join; for an incoming one the way it is
    // answered decides, in action().
    m_wantCamera = videoCall() && !incoming();
    m_speakerOn = videoCall();
    m_mayJoin = !incoming() || accepted();
    // The call may have ended before its page opened; the record passed in can still say
    // "ringing".
    if (state.callTracker().isCallTerminal(m_call.id()) || state.isConversationDeleted(m_call.conversationId()))
        m_call = m_call.withState("ended");

    m_view = new CallView(*this);
    setBody(m_view);
    // The class's own connect() and disconnect() hide those of QObject, so signal wiring here
    // needs the qualified name.
    QObject::connect(state.platform().lifecycle.get(), &Lifecycle::changed, this, &CallPage::lifecycleChanged);
    QObject::connect(&state, &AppState::changed, this, &CallPage::conversationChanged);
    QObject::connect(&state.callTracker(), &CallTracker::callEvent, this, &CallPage::onCallEvent);
    m_tick.startRepeating(kTickInterval, [this] { onCallTick(); });
    updateClosable();
    m_view->refresh();
    start();
}

// disconnect() hands the media to the close chain, which goes on without the page.
CallPage::~CallPage()
{
    m_tick.stop();
    disconnect();
}

// With a call page already open the given call is dropped and the task is done at once.
Task<> CallPage::open(Navigator &navigator, AppState &state, CallRecord call)
{
    if (openOn(navigator))
        return ready();
    return untilClosed(navigator.push(new CallPage(state, std::move(call))));
}

CallPage *CallPage::openOn(const Navigator &navigator)
{
    for (auto *entry : navigator.entries()) {
        if (auto *page = qobject_cast<CallPage *>(entry); page && !page->isFinished())
            return page;
    }
    return nullptr;
}

bool CallPage::incoming() const
{
    return m_call.calleeId() == m_ownerId;
}

QString CallPage::peerId() const
{
    return incoming() ? m_call.callerId() : m_call.calleeId();
}

// All requests go through m_owner, the api of the opening session, so a page that outlives that
// session must stop acting. The generation also catches a change that leaves the api and user id
// equal.
bool CallPage::sameSession() const
{
    return m_state.api() == m_owner && m_state.userId() == m_ownerId &&
           m_state.sessionGeneration() == m_loginGeneration;
}

bool CallPage::unavailable() const
{
    return !sameSession() || m_state.callTracker().isCallTerminal(m_call.id()) ||
           m_state.isConversationDeleted(m_call.conversationId()) || !isLive(m_call.state());
}

bool CallPage::isTopPage() const
{
    const auto *navigator = Navigator::of(this);
    return navigator && navigator->topPage() == this;
}

// Must hold before the microphone or camera is opened. Only the top page of an app in the
// foreground may do so; a call already joined keeps its sound when the app is hidden.
bool CallPage::canCapture() const
{
    return !unavailable() && !m_ending && accepted() && m_foreground && isTopPage();
}

bool CallPage::offersReconnect() const
{
    if (!accepted() || m_media)
        return false;
    return m_errorText.has_value() || !m_mayJoin;
}

// Clamping to zero covers a local clock behind the service's. There is no hour part: 3725 seconds
// give "62:05".
QString CallPage::durationText() const
{
    qint64 seconds = 0;
    if (const auto since = m_call.acceptedAt())
        seconds = std::clamp<qint64>(since->secsTo(now()), 0, kLongestDurationSeconds);
    const auto pad = [](qint64 value) { return QString::number(value).rightJustified(2, '0'); };
    return pad(seconds / 60) + ":" + pad(seconds % 60);
}

void CallPage::merge(const CallRecord &record)
{
    m_call = m_call.mergedWith(record);
    updateClosable();
    rebuild();
}

// Must run after each change of the state or of m_endingFailed, since back() chooses between
// leaving and ending by this flag.
void CallPage::updateClosable()
{
    setClosable(!isLive(m_call.state()) || m_endingFailed);
}

void CallPage::rebuild()
{
    // Many changes within one turn of the loop show once.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so a change made during it can queue another one. With
            // the page as context, the queued call is dropped if the page is destroyed first.
            m_rebuildQueued = false;
            m_view->refresh();
        },
        Qt::QueuedConnection);
}

// Waits a turn so that the page can be on the navigator first: joining needs it on top, and
// leaving needs a navigator to be found.
Task<> CallPage::start()
{
    co_await nextTurn();
    conversationChanged();
    if (accepted())
        connect();
    if (m_opened.acceptRequested() && ringing())
        action("accept");
}

// Each second moves the shown duration on, or asks the service about a call still ringing past its
// expiry. The local clock alone never ends the call.
void CallPage::onCallTick()
{
    if (!sameSession())
        return;
    if (accepted())
        rebuild();
    if (ringing() && hasExpired(m_call) && !m_polling)
        pollExpired();
}

Task<> CallPage::pollExpired()
{
    m_polling = true;
    const auto done = finally(this, [this] { m_polling = false; });
    std::exception_ptr failure;
    try {
        const CallRecord latest(co_await m_owner->get(callPath(m_call)));
        // The call may have been accepted while the request ran, and an older "ringing" must not
        // undo that.
        if (unavailable() || (accepted() && latest.state() == "ringing"))
            co_return;
        merge(latest);
        if (!isLive(m_call.state()))
            disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    // Other failures are dropped: the next tick asks again.
    if (failure && isGone(failure) && sameSession()) {
        merge(m_call.withState("ended"));
        disconnect();
    }
}

void CallPage::onCallEvent(const CallRecord &record)
{
    if (record.id() != m_call.id() || !sameSession())
        return;
    // A call that is over here is not revived by a late live record; a final record still passes,
    // to bring the real end state.
    if (isLive(record.state()) && unavailable())
        return;
    // A late "ringing" never takes back an accepted call.
    if (accepted() && record.state() == "ringing")
        return;
    merge(record);
    if (accepted()) {
        // After an error or an answer on another device the user has to reconnect by hand, so
        // repeated events do not start the join again.
        if (!m_errorText && m_mayJoin)
            connect();
    } else if (!ringing()) {
        disconnect();
    }
}

// Asks for the call's current state first, posts the action only if it still applies, then joins
// or drops the media by the state in the reply. A second action while one runs is ignored.
Task<> CallPage::action(QString name, bool withVideo)
{
    if (unavailable() || m_busy)
        co_return;
    m_busy = true;
    rebuild();
    const auto done = finally(this, [this] {
        m_busy = false;
        m_ending = false;
        rebuild();
    });
    const bool ending = name != "accept";
    if (ending) {
        // While this is set, connect() refuses, so an "accepted" event arriving now cannot bring
        // the media back.
        m_ending = true;
        // The media goes down before the service is asked.
        disconnect();
    } else {
        m_wantCamera = withVideo && videoCall();
        m_mayJoin = true;
    }

    std::exception_ptr failure;
    try {
        const CallRecord latest(co_await m_owner->get(callPath(m_call)));
        if (unavailable())
            co_return;
        // Already over on the service: its final state is taken over and nothing is posted.
        if (!isLive(latest.state())) {
            merge(latest);
            co_await disconnect();
            co_return;
        }
        if (!ending && (latest.state() != "ringing" || hasExpired(latest))) {
            // Answered elsewhere, or too late: this device joins nothing.
            m_mayJoin = false;
            merge(latest);
            co_return;
        }
        const CallRecord reply(
            co_await m_owner->request("POST", callPath(m_call) / "actions", OrderedJson{{"action", name}}));
        if (unavailable())
            co_return;
        merge(reply);
        if (accepted())
            co_await connect();
        else
            co_await disconnect();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (isGone(failure) && sameSession()) {
        merge(m_call.withState("ended"));
        co_await disconnect();
    } else if (sameSession()) {
        // After a failed hang-up the media is already down and the call still counts as accepted,
        // so the page offers to reconnect, and m_endingFailed lets back() leave.
        m_errorText = kActionFailed;
        m_endingFailed = m_endingFailed || ending;
        updateClosable();
    }
}

// False once disconnect() or a newer join has raised the counter, even if the call is still
// accepted.
bool CallPage::connectValid(int generation) const
{
    return !unavailable() && accepted() && m_connectGeneration == generation;
}

// Lets one join run at a time and turns its failure into an error text. It also sets m_mayJoin, so
// reconnecting by hand works for a call answered elsewhere.
Task<> CallPage::connect()
{
    if (m_media || m_connecting || m_ending || !accepted() || unavailable())
        co_return;
    m_connecting = true;
    m_mayJoin = true;
    const int generation = ++m_connectGeneration;
    rebuild();
    const auto done = finally(this, [this] {
        m_connecting = false;
        rebuild();
    });
    std::exception_ptr failure;
    try {
        co_await joinRoom(generation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Cleans up before the error is set, so the reconnect button, which needs m_media empty, can
    // appear with it.
    co_await disconnect();
    if (sameSession() && accepted())
        m_errorText = joinFailureText(failure);
}

Task<> CallPage::joinRoom(int generation)
{
    // The previous media session must be fully closed before a new one is made.
    co_await m_closeChain;
    if (!connectValid(generation))
        co_return;
    const CallTokenRecord token(co_await m_owner->request("POST", callPath(m_call) / "token", OrderedJson()));
    if (!connectValid(generation))
        co_return;
    m_videoOutput = videoCall() && token.isVideo() && token.videoOutput();
    m_peerVideoInput = token.peerVideoInput();
    if (videoCall() && !m_peerVideoInput)
        m_noticeText = "对方未开启画面接收，当前仅发送声音";
    // Checked before the permission request, so a hidden or covered page never prompts for the
    // microphone.
    if (!canCapture())
        throw JoinFailure(kReturnToJoin);

    const bool allowed = co_await m_state.platform().mediaPermissions->microphone();
    if (!connectValid(generation))
        co_return;
    if (!allowed)
        throw JoinFailure(kMicrophoneRefused);
    // The user may have left the page or the app while the permission question was open.
    if (!canCapture())
        throw JoinFailure(kReturnToJoin);

    const auto &platform = m_state.platform();
    auto media =
        std::make_shared<LiveKitCallMedia>(peerId(), CallMediaDevices{platform.mediaCoreFolder, platform.cameras});
    // Stored before the room is joined, so a hang-up during the join finds the media and closes
    // it, and the microphone and speaker buttons already act on it.
    m_media = media;
    QObject::connect(media.get(), &CallMedia::changed, this, &CallPage::mediaChanged);
    const auto valid = [this, generation, media] { return connectValid(generation) && m_media == media; };
    co_await media->speaker(m_speakerOn);
    if (!valid()) {
        // m_connecting is still set, so no newer join can have put its own media here for this to
        // close.
        co_await disconnect();
        co_return;
    }
    // A timeout is thrown into connect(), which drops the half-joined media.
    co_await withTimeout(media->connect(token.url(), token.token()), kJoinTimeout);
    if (!valid()) {
        co_await disconnect();
        co_return;
    }
    // Hidden during the join: the user joins again from the screen.
    if (!canCapture())
        throw JoinFailure(kReturnToJoin);
    // What the user tapped meanwhile holds.
    co_await media->microphone(!m_muted);
    if (!valid()) {
        co_await disconnect();
        co_return;
    }
    // An earlier error stays on screen during a new attempt and goes away only here, once the join
    // has succeeded.
    m_errorText.reset();
    rebuild();
    if (m_wantCamera && canCapture())
        co_await setCamera(true);
}

// Not a coroutine: by the time it returns, the counters are raised and m_media is empty, and only
// the closing is left to wait for. Callers may therefore ignore the task. Without media it is
// harmless and returns the chain as it stands. m_muted and m_speakerOn are kept for the next join.
Task<> CallPage::disconnect()
{
    ++m_connectGeneration;
    ++m_cameraGeneration;
    m_wantCamera = false;
    auto media = std::exchange(m_media, nullptr);
    // Signals sent while the media closes must not reach mediaChanged().
    if (media)
        QObject::disconnect(media.get(), nullptr, this, nullptr);
    m_closeChain = closeAfter(m_closeChain, std::move(media));
    rebuild();
    return m_closeChain;
}

void CallPage::mediaChanged()
{
    // The room is gone for good: the screen lets go of it and offers to join again.
    if (m_media && m_media->lost()) {
        disconnect();
        if (accepted() && sameSession())
            m_errorText = kMediaFailed;
    }
    rebuild();
}

// Turning on needs video allowed by the token, a peer that takes video and canCapture(); turning
// off needs only media and no other camera change under way.
Task<> CallPage::setCamera(bool on)
{
    if (!m_media || m_cameraBusy)
        co_return;
    if (on && !(m_videoOutput && m_peerVideoInput && canCapture()))
        co_return;
    const int generation = ++m_cameraGeneration;
    m_cameraBusy = true;
    m_wantCamera = on;
    rebuild();
    const auto done = finally(this, [this] {
        m_cameraBusy = false;
        rebuild();
    });
    co_await turnCamera(on, generation, m_media);
}

// The caller's copy of the media keeps it alive over the waits, even when m_media is replaced or
// emptied meanwhile.
Task<> CallPage::turnCamera(bool on, int generation, std::shared_ptr<CallMedia> media)
{
    const auto current = [=, this] { return generation == m_cameraGeneration && m_media == media; };
    const auto wanted = [=, this] { return current() && canCapture() && m_wantCamera; };
    std::exception_ptr failure;
    try {
        if (on) {
            const bool allowed = co_await m_state.platform().mediaPermissions->camera();
            if (!wanted())
                co_return;
            if (!allowed) {
                m_wantCamera = false;
                m_noticeText = "摄像头权限未开启，已继续语音通话";
                co_return;
            }
        }
        co_await media->camera(on);
        // The app was hidden or the call dropped while the camera started, so it is switched off
        // again at once.
        if (on && !wanted()) {
            co_await media->camera(false);
            co_return;
        }
        if (!unavailable())
            m_noticeText = on ? std::nullopt : std::optional<QString>("摄像头已关闭");
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The failed call may have left the camera partly on.
    co_await settled(media->camera(false));
    if (!unavailable()) {
        m_wantCamera = false;
        m_noticeText = "无法开启摄像头，已继续语音通话";
    }
}

Task<> CallPage::switchCamera()
{
    if (m_cameraBusy || !canCapture() || !m_media || !m_media->connected() || !m_media->cameraEnabled())
        co_return;
    const int generation = m_cameraGeneration;
    auto media = m_media;
    m_cameraBusy = true;
    rebuild();
    const auto done = finally(this, [this] {
        m_cameraBusy = false;
        rebuild();
    });
    std::exception_ptr failure;
    try {
        co_await media->switchCamera();
        // Switching may have turned the camera on after the page lost the right to use it, so it
        // is turned off.
        if (generation != m_cameraGeneration || !canCapture() || m_media != media)
            co_await media->camera(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !unavailable())
        m_noticeText = "切换失败，已关闭摄像头，可重新开启";
}

Task<> CallPage::toggleMicrophone()
{
    auto media = m_media;
    if (!media)
        co_return;
    // The wanted state holds at once, so a join under way uses it too; a failure takes it back.
    const bool muted = !m_muted;
    m_muted = muted;
    rebuild();
    std::exception_ptr failure;
    try {
        co_await media->microphone(!muted);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Taken back only if no later tap has changed it: mute, then unmute, then a failure of the
    // first leaves the user unmuted.
    if (m_muted == muted)
        m_muted = !muted;
    rebuild();
    showError(*this, "麦克风切换失败");
}

Task<> CallPage::toggleSpeaker()
{
    auto media = m_media;
    if (!media)
        co_return;
    const bool on = !m_speakerOn;
    m_speakerOn = on;
    rebuild();
    std::exception_ptr failure;
    try {
        co_await media->speaker(on);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The same rule as for the microphone: a later tap wins over this failure.
    if (m_speakerOn == on)
        m_speakerOn = !on;
    rebuild();
    showError(*this, "音频输出切换失败");
}

// Also runs on changes of the session, not only of the conversation. m_left makes the leaving
// happen once, however many signals follow.
void CallPage::conversationChanged()
{
    if (m_left)
        return;
    if (!m_state.isConversationDeleted(m_call.conversationId()) && sameSession()) {
        rebuild();
        return;
    }
    m_left = true;
    merge(m_call.withState("ended"));
    disconnect();
    leaveAfterFrame();
}

Task<> CallPage::leaveAfterFrame()
{
    co_await nextTurn();
    auto *navigator = Navigator::of(this);
    // The page at the bottom of the navigator has nothing beneath it to return to, so it stays and
    // shows the ended call.
    if (!navigator || isFinished() || navigator->entries().value(0) == this)
        co_return;
    finish();
}

void CallPage::lifecycleChanged(Lifecycle::State state)
{
    if (state == Lifecycle::State::Resumed) {
        // Nothing is turned back on: the user turns the camera on again by hand.
        m_foreground = true;
        rebuild();
        return;
    }
    // Merely inactive is not hidden: the camera stays on.
    if (state == Lifecycle::State::Inactive)
        return;
    m_foreground = false;
    // Cleared before the camera is turned off, so a camera start still waiting for permission
    // finds itself outdated and stops.
    m_wantCamera = false;
    ++m_cameraGeneration;
    if (accepted() && videoCall())
        m_noticeText = "已暂停摄像头，返回后可手动开启";
    rebuild();
    if (m_media)
        settled(m_media->camera(false));
}

// For a live call this only sends the ending action and the page stays open; once the call is
// final, or that action has failed, the next back leaves.
void CallPage::back()
{
    if (isClosable()) {
        finish();
        return;
    }
    if (accepted())
        action("hangup");
    else if (incoming())
        action("reject");
    else
        action("cancel");
}

void CallPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        back();
        return;
    }
    Page::keyPressEvent(event);
}

} // namespace dravik
