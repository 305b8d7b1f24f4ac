// The call screen: one audio or video call between the signed-in member and another. The service owns the call and
// its state; the screen sends the user's actions, merges the records that come back or are announced, and joins the
// call's media room while, and only while, the call is accepted. Its view is in call_view.h.
#pragma once

#include "base/clock.h"
#include "core/calls/call_media.h"
#include "core/records/call_record.h"
#include "platform/lifecycle.h"
#include "ui/kit/page.h"

#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;
class CallView;
class Navigator;

class CallPage : public Page {
    Q_OBJECT

public:
    static constexpr Duration kTickInterval = 1s;
    // Joining gives up after this, whatever the media core does.
    static constexpr Duration kJoinTimeout = 30s;
    static constexpr qint64 kLongestDurationSeconds = 7 * 24 * 3600;

    CallPage(AppState &state, CallRecord call, QWidget *parent = nullptr);
    ~CallPage() override;

    // Pushes a call page unless one is open on the navigator already, whoever opened it; ends when it closes.
    static Task<> open(Navigator &navigator, AppState &state, CallRecord call);
    // The call page open on the navigator, if any.
    static CallPage *openOn(const Navigator &navigator);

    // The call actions: "accept", "reject", "cancel", "hangup".
    Task<> action(QString name, bool withVideo = false);
    Task<> connect();
    Task<> disconnect();
    Task<> setCamera(bool on);
    Task<> switchCamera();
    Task<> toggleMicrophone();
    Task<> toggleSpeaker();
    // The system's back action: leaves a final call, and ends a live one instead.
    void back();

    // What the view shows.
    const CallRecord &call() const { return m_call; }
    AppState &state() const { return m_state; }
    CallMedia *media() const { return m_media.get(); }
    bool incoming() const;
    bool videoCall() const { return m_call.isVideo(); }
    bool ringing() const { return m_call.state() == "ringing"; }
    bool accepted() const { return m_call.state() == "accepted"; }
    QString peerId() const;
    bool connecting() const { return m_connecting; }
    bool busy() const { return m_busy; }
    bool muted() const { return m_muted; }
    bool speakerOn() const { return m_speakerOn; }
    bool cameraBusy() const { return m_cameraBusy; }
    bool videoOutput() const { return m_videoOutput; }
    bool peerVideoInput() const { return m_peerVideoInput; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const std::optional<QString> &noticeText() const { return m_noticeText; }
    // The reconnect button is offered: after a failed join, or for an incoming call answered elsewhere.
    bool offersReconnect() const;
    // "05:07": minutes and seconds since the call was accepted.
    QString durationText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool sameSession() const;
    bool unavailable() const;
    bool canCapture() const;
    bool isTopPage() const;
    void merge(const CallRecord &record);
    void rebuild();
    void onCallTick();
    void onCallEvent(const CallRecord &record);
    void conversationChanged();
    void lifecycleChanged(Lifecycle::State state);
    void mediaChanged();
    Task<> start();
    Task<> pollExpired();
    Task<> joinRoom(int generation);
    Task<> turnCamera(bool on, int generation, std::shared_ptr<CallMedia> media);
    Task<> leaveAfterFrame();
    bool connectValid(int generation) const;
    void failAction(const std::exception_ptr &failure, bool ending);
    void updateClosable();

    AppState &m_state;
    CallRecord m_opened;
    CallRecord m_call;
    std::shared_ptr<Api> m_owner;
    QString m_ownerId;
    quint64 m_loginGeneration = 0;
    std::shared_ptr<CallMedia> m_media;
    Task<> m_closeChain;
    Timer m_tick;
    CallView *m_view = nullptr;

    bool m_connecting = false;
    bool m_busy = false;
    bool m_muted = false;
    bool m_speakerOn = false;
    bool m_ending = false;
    bool m_cameraBusy = false;
    bool m_wantCamera = false;
    bool m_foreground = true;
    bool m_videoOutput = false;
    bool m_peerVideoInput = false;
    bool m_left = false;
    int m_connectGeneration = 0;
    int m_cameraGeneration = 0;
    std::optional<QString> m_errorText;
    std::optional<QString> m_noticeText;
    // This screen may join when an event says accepted: it accepted the call, opened on it accepted, or placed it.
    bool m_mayJoin = false;
    // An expiry poll runs; the next tick does not start another.
    bool m_polling = false;
    // A reject, cancel or hang-up failed: back leaves the page even though the call still looks live.
    bool m_endingFailed = false;
    bool m_rebuildQueued = false;
};

} // namespace dravik
