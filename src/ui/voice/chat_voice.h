// Voice messages in one chat: the composer's hold-to-talk button drives a voice capture, the recording overlay
// shows it over the page, and a finished clip goes to the chat's sending. Starting a recording stops what plays.
#pragma once

#include "core/voice/voice_capture_controller.h"

#include <QObject>

namespace dravik {

class AppState;
class Composer;
class HoldToTalkButton;
class VoicePlaybackController;
class VoiceRecordingOverlay;

class ChatVoice : public QObject {
    Q_OBJECT

public:
    ChatVoice(AppState &state, Composer &composer, QWidget &page, VoicePlaybackController &playback,
              VoiceCaptureController::ClipHandler sendVoice, QObject *parent = nullptr);

    VoiceCaptureController &capture() const { return *m_capture; }
    HoldToTalkButton &button() const { return *m_button; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Task<> start(int pointer);
    void refresh();

    AppState &m_state;
    Composer &m_composer;
    QWidget &m_page;
    VoicePlaybackController &m_playback;
    VoiceCaptureController *m_capture;
    HoldToTalkButton *m_button;
    VoiceRecordingOverlay *m_overlay;
};

} // namespace dravik
