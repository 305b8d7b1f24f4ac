/*
 * Ties the hold-to-talk button, the capture controller and the recording overlay to one chat page.
 * A press goes from the button through its callbacks to the controller, after playback has
 * stopped. The controller's changed signal runs refresh(), which sets button, composer and overlay
 * from the current phase, so the callbacks never touch the display themselves.
 */
#include "ui/voice/chat_voice.h"

#include "core/state/app_state.h"
#include "core/voice/voice_playback_controller.h"
#include "ui/chat/composer.h"
#include "ui/kit/notice_bar.h"
#include "ui/voice/hold_to_talk_button.h"
#include "ui/voice/voice_recording_overlay.h"

#include <QEvent>

namespace dravik {

ChatVoice::ChatVoice(AppState &state, Composer &composer, QWidget &page, VoicePlaybackController &playback,
                     VoiceCaptureController::ClipHandler sendVoice, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_composer(composer)
    , m_page(page)
    , m_playback(playback)
    , m_capture(new VoiceCaptureController(
          state.platform(), std::move(sendVoice), [this](const QString &text) { showError(m_page, text); }, this))
    , m_button(new HoldToTalkButton({.onStart = [this](int pointer) { return start(pointer); },
                                     .onDrag = [this](qreal dy) { m_capture->updateDrag(dy); },
                                     .onEnd = [this](int pointer) { m_capture->end(pointer); },
                                     .onCancel = [this] { m_capture->cancel(); }},
                                    state.platform().lifecycle.get()))
    , m_overlay(new VoiceRecordingOverlay(&page))
{
    m_overlay->hide();
    // The overlay is a child of the page but in no layout, so its size has to follow the page
    // through this filter.
    m_page.installEventFilter(this);
    composer.setHoldToTalk(m_button);
    connect(m_capture, &VoiceCaptureController::changed, this, &ChatVoice::refresh);
    refresh();
}

Task<> ChatVoice::start(int pointer)
{
    // A recording stops what plays, and begins once it has stopped, if the press it answers still holds.
    co_await m_playback.stop();
    // All of this can change while playback stops. If the finger lifts during that wait, the press
    // no longer owns its pointer, and a recording begun now would miss the end that has already
    // passed.
    if (!m_composer.voiceMode() || m_state.isConversationDeleted(m_composer.conversationId()) ||
        !m_button->ownsPointer(pointer))
        co_return;
    co_await m_capture->begin(pointer);
}

void ChatVoice::refresh()
{
    const auto phase = m_capture->phase();
    const bool preparing = phase == VoiceCapturePhase::Preparing;
    const bool running = preparing || phase == VoiceCapturePhase::Recording;
    const bool finishing = phase == VoiceCapturePhase::Finishing;
    // The order sets which label wins: sending comes before an armed cancel, and an armed cancel
    // before the plain label for a running recording.
    if (finishing)
        m_button->setLabel("正在发送…");
    else if (m_capture->cancelArmed())
        m_button->setLabel("松开取消");
    else if (running)
        m_button->setLabel("松开发送");
    else
        m_button->setLabel("按住说话");
    m_button->setEnabledForTalk(!finishing);
    m_button->setActive(running);
    m_button->setArmed(m_capture->cancelArmed());
    // The composer stays busy while the clip is being finished too, although the overlay is
    // already hidden by then.
    m_composer.setCaptureBusy(phase != VoiceCapturePhase::Idle);

    m_overlay->setVisible(running);
    if (running) {
        m_overlay->setGeometry(m_page.rect());
        // Raised on each pass while recording, so that it also covers widgets added to the page
        // since.
        m_overlay->raise();
        m_overlay->setState(preparing, m_capture->cancelArmed(), m_capture->elapsed(), m_capture->level());
    }
}

bool ChatVoice::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed, and the base class's result lets the page handle it as usual.
    if (watched == &m_page && event->type() == QEvent::Resize)
        m_overlay->setGeometry(m_page.rect());
    return QObject::eventFilter(watched, event);
}

} // namespace dravik
