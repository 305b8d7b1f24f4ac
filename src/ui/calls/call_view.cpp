/*
 * Draws the call page and passes taps back to it. It keeps no call state of its own: refresh()
 * reads everything from the page, shows or hides the widgets built once in the constructor, and
 * places them again. The layers from back to front are the peer's video, a shade, the texts and
 * buttons, and the user's own preview. With the peer's video on screen a heading at the top
 * replaces the avatar, name and status in the centre.
 */
#include "ui/calls/call_view.h"

#include "core/state/app_state.h"
#include "ui/calls/call_control.h"
#include "ui/calls/call_page.h"
#include "ui/calls/video_widget.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/button.h"
#include "ui/kit/display_text.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/theme.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace dravik {

namespace {

const QColor kLightText{0xFF, 0xFF, 0xFF};
// White at alpha 0xB3, 179 of 255 or about 70 percent.
const QColor kDimText{0xFF, 0xFF, 0xFF, 0xB3};
constexpr int kShadeHeight = 160;

// Darkens the top and the bottom of the peer's video, so the texts and buttons over it stay readable.
class Shade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // At most half the height, so the two bands never overlap: a height of 200 gives two bands
        // of 100, one of 600 leaves 280 clear between them.
        const int band = std::min(kShadeHeight, height() / 2);
        QLinearGradient top(0, 0, 0, band);
        top.setColorAt(0, QColor(0, 0, 0, 150));
        top.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(0, 0, width(), band, top);
        QLinearGradient bottom(0, height() - band, 0, height());
        bottom.setColorAt(0, QColor(0, 0, 0, 0));
        bottom.setColorAt(1, QColor(0, 0, 0, 170));
        painter.fillRect(0, height() - band, width(), band, bottom);
    }
};

Label *lightLabel(const QString &text, theme::TextStyle style, const QColor &color, QWidget *parent)
{
    auto *label = new Label(text, style, parent);
    label->setColor(color);
    return label;
}

// The member may be unknown or have an empty name; both get the same general word, so no label
// stays blank.
QString peerName(const CallPage &page)
{
    const auto member = page.state().member(page.peerId());
    const auto name = member ? member->displayName() : QString();
    return name.isEmpty() ? "同事" : name;
}

} // namespace

// Builds every widget once, whatever the kind or state of the call; later changes only show, hide
// or relabel them. All have this view or one of its children as parent, which deletes them. The
// page must already hold its call, since the avatar and name are read from it here.
CallView::CallView(CallPage &page)
    : QWidget(&page)
    , m_page(page)
    , m_remote(new VideoWidget(0, this))
    , m_local(new VideoWidget(kPreviewRadius, this))
    , m_shade(new Shade(this))
    , m_content(new QWidget(this))
{
    m_remote->setObjectName("remote-video");
    m_local->setObjectName("local-video-preview");
    m_local->setFixedSize(kPreviewSize);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(theme::kGapHuge, theme::kGapHuge, theme::kGapHuge, theme::kGapHuge);
    column->setSpacing(theme::kGapMedium);
    column->addWidget(buildHeading());
    m_mode = lightLabel({}, theme::TextStyle::Body, kDimText, m_content);
    m_mode->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_mode);
    // This stretch and its twin before the controls share the spare height, which keeps the avatar
    // and messages in the middle and the buttons at the bottom.
    column->addStretch(1);
    column->addWidget(buildCentre());

    m_noVideo = lightLabel("对方暂未分享画面", theme::TextStyle::Body, kDimText, m_content);
    m_noVideo->setObjectName("remote-video-unavailable");
    m_noVideo->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_noVideo);
    m_spinner = new Spinner(Spinner::kDefaultSize, m_content);
    m_spinner->setColor(kLightText);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_notice = lightLabel({}, theme::TextStyle::Body, kLightText, m_content);
    m_notice->setObjectName("call-notice");
    m_notice->setWrapping(true);
    m_notice->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_notice);
    m_error = lightLabel({}, theme::TextStyle::Body, theme::kCallWarning, m_content);
    m_error->setObjectName("call-error");
    m_error->setWrapping(true);
    m_error->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_error);
    m_reconnect = new Button("重新连接媒体", Button::Kind::Text, m_content);
    m_reconnect->setObjectName("call-reconnect");
    // This calls the page's join task, not QObject::connect.
    connect(m_reconnect, &QAbstractButton::clicked, this, [this] { m_page.connect(); });
    column->addWidget(m_reconnect, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(buildControls(), 0, Qt::AlignHCenter);
    column->addSpacing(theme::kGapLarge);
    column->addWidget(buildButtons());
    // The layers overlap, so they are in no layout and need a first placement here.
    place();
}

// Shown only over the peer's video. The room kept free on the right is where place() puts the own
// preview, and a long name stops after two lines.
QWidget *CallView::buildHeading()
{
    m_videoHeading = new QWidget(m_content);
    auto *heading = new QVBoxLayout(m_videoHeading);
    heading->setContentsMargins(0, 0, kHeadingRightRoom, 0);
    heading->setSpacing(theme::kGapSmall);
    m_videoMode = lightLabel({}, theme::TextStyle::Caption, kDimText, m_videoHeading);
    m_videoName = lightLabel({}, theme::TextStyle::Display, kLightText, m_videoHeading);
    m_videoName->setObjectName("video-peer-heading");
    m_videoName->setWrapping(true);
    m_videoName->setMaximumLines(2);
    m_videoDuration = lightLabel({}, theme::TextStyle::Body, kDimText, m_videoHeading);
    heading->addWidget(m_videoMode);
    heading->addWidget(m_videoName);
    heading->addWidget(m_videoDuration);
    return m_videoHeading;
}

// Shown in place of the heading while there is no video from the peer. The name and status stay
// empty until refreshTexts() fills them.
QWidget *CallView::buildCentre()
{
    m_centre = new QWidget(m_content);
    auto *centre = new QVBoxLayout(m_centre);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->setSpacing(theme::kGapMedium);
    auto &state = m_page.state();
    m_avatar = new PersonAvatar(state, state.member(m_page.peerId()), {.name = peerName(m_page), .size = kAvatarSize},
                                m_centre);
    m_avatar->setObjectName("call-avatar-fallback");
    centre->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_name = lightLabel({}, theme::TextStyle::Display, kLightText, m_centre);
    m_name->setObjectName("call-peer-name");
    m_name->setAlignment(Qt::AlignHCenter);
    centre->addWidget(m_name);
    m_status = lightLabel({}, theme::TextStyle::Title, kDimText, m_centre);
    m_status->setObjectName("call-status");
    m_status->setAlignment(Qt::AlignHCenter);
    centre->addWidget(m_status);
    return m_centre;
}

// The controls are created but not put into the grid: wrapControls() does that, as their cells
// depend on the width and on which are shown.
QWidget *CallView::buildControls()
{
    m_controls = new QWidget(m_content);
    auto *rows = new QGridLayout(m_controls);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(theme::kGapHuge);
    rows->setVerticalSpacing(theme::kGapLarge);
    m_microphone = new CallControl(Icon("microphone"), "麦克风", theme::kCallControl, m_controls);
    m_microphone->setObjectName("microphone-toggle");
    connect(m_microphone, &QAbstractButton::clicked, this, [this] { m_page.toggleMicrophone(); });
    m_output = new CallControl(Icon("volume-high"), "扬声器", theme::kCallControl, m_controls);
    m_output->setObjectName("audio-output-toggle");
    connect(m_output, &QAbstractButton::clicked, this, [this] { m_page.toggleSpeaker(); });
    m_camera = new CallControl(Icon("video"), "开启摄像头", theme::kCallControl, m_controls);
    m_camera->setObjectName("camera-toggle");
    connect(m_camera, &QAbstractButton::clicked, this, [this] {
        // Asks the media itself for the camera's state at the moment of the tap, so the request is
        // the opposite of what is really on rather than of what the label last said.
        const auto *media = m_page.media();
        m_page.setCamera(!(media && media->connected() && media->cameraEnabled()));
    });
    m_switch = new CallControl(Icon("camera-flip"), "切换镜头", theme::kCallControl, m_controls);
    m_switch->setObjectName("camera-switch");
    connect(m_switch, &QAbstractButton::clicked, this, [this] { m_page.switchCamera(); });
    return m_controls;
}

// All four buttons share one row, and refreshButtons() shows those that fit the state.
QWidget *CallView::buildButtons()
{
    auto *buttons = new QWidget(m_content);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_end = new CallControl(Icon("phone-hangup"), "挂断", theme::kCallEnd, buttons);
    m_end->setObjectName("call-end");
    connect(m_end, &QAbstractButton::clicked, this, [this] {
        // One button ends the call in every state, but the service knows three actions: "hangup"
        // once accepted, before that "reject" for the callee and "cancel" for the caller. The
        // state is read at the tap, as it can change after the button was drawn.
        if (m_page.accepted())
            m_page.action("hangup");
        else
            m_page.action(m_page.incoming() ? "reject" : "cancel");
    });
    m_accept = new CallControl(Icon("phone"), "接听", theme::kPrimary, buttons);
    m_accept->setObjectName("call-accept");
    // Without the second argument even a video call is answered with the camera off; the button
    // next to it passes true.
    connect(m_accept, &QAbstractButton::clicked, this, [this] { m_page.action("accept"); });
    m_videoAccept = new CallControl(Icon("video"), "视频接听", theme::kPrimary, buttons);
    m_videoAccept->setObjectName("call-video-accept");
    connect(m_videoAccept, &QAbstractButton::clicked, this, [this] { m_page.action("accept", true); });
    m_backToChat = new Button("返回聊天", Button::Kind::Primary, buttons);
    m_backToChat->setObjectName("call-back-to-chat");
    connect(m_backToChat, &QAbstractButton::clicked, this, [this] { m_page.back(); });
    // Equal shares of the row for the buttons shown, each centred in its share.
    for (QWidget *button : std::initializer_list<QWidget *>{m_end, m_accept, m_videoAccept, m_backToChat})
        row->addWidget(button, 1, Qt::AlignHCenter);
    return buttons;
}

// Called by the page after each batch of changes, and safe to repeat. Video exists only in an
// accepted video call with media; without it both views get nullopt and are hidden.
void CallView::refresh()
{
    const bool accepted = m_page.accepted();
    auto *media = m_page.media();
    const bool showsVideo = m_page.videoCall() && accepted && media;
    const auto remote = showsVideo ? media->video(false) : std::nullopt;
    const auto local = showsVideo ? media->video(true) : std::nullopt;
    m_remote->setView(remote);
    m_remote->setVisible(remote.has_value());
    // The shade serves only texts over video; on the plain background it would just darken the
    // edges.
    m_shade->setVisible(remote.has_value());
    m_local->setView(local);
    m_local->setVisible(local.has_value());
    refreshTexts(remote.has_value());
    refreshControls();
    refreshButtons();
    place();
    update();
}

// withVideo picks one of two sets of texts: the heading over the video, or the mode line and
// centre without it. Both are filled each time, so switching between them never shows old words.
void CallView::refreshTexts(bool withVideo)
{
    const auto name = peerName(m_page);
    const QString mode = m_page.videoCall() ? "视频通话" : "语音通话";
    const bool accepted = m_page.accepted();
    m_videoHeading->setVisible(withVideo);
    m_videoMode->setText(mode);
    m_videoName->setText(name);
    m_videoDuration->setText(m_page.durationText());

    m_mode->setVisible(!withVideo);
    m_mode->setText(mode);
    m_centre->setVisible(!withVideo);
    // Set again on each refresh, since the member's record may arrive or change during the call.
    m_avatar->setMember(m_page.state().member(m_page.peerId()), name);
    m_name->setText(name);
    // An accepted call shows its running time, a ringing one who is waiting for whom, and a
    // finished one the label of its final state.
    QString status;
    if (accepted)
        status = m_page.durationText();
    else if (m_page.ringing())
        status = m_page.incoming() ? "邀请你" + mode : "等待对方接听…";
    else
        status = statusLabel(m_page.call().state());
    m_status->setText(status);

    // Tells the user that a joined video call has no picture from the peer; a voice call never
    // shows it.
    m_noVideo->setVisible(accepted && m_page.videoCall() && !withVideo);
    m_spinner->setVisible(m_page.connecting());
    const auto &notice = m_page.noticeText();
    // Notices concern running media and disappear with the accepted state, while an error, such as
    // a failed action, shows in any state.
    m_notice->setVisible(accepted && notice.has_value());
    m_notice->setText(notice.value_or(QString()));
    const auto &error = m_page.errorText();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    m_reconnect->setVisible(m_page.offersReconnect());
    // Early in a new attempt the media does not exist yet and the button is still offered, so it
    // is disabled to keep it from being pressed twice.
    m_reconnect->setEnabled(!m_page.connecting());
}

void CallView::refreshControls()
{
    auto *media = m_page.media();
    const bool cameraOn = media && media->connected() && media->cameraEnabled();
    m_controls->setVisible(m_page.accepted());
    // Media that exists but is not yet connected is enough, so the user can mute or change the
    // output while the join runs.
    m_microphone->setEnabled(media != nullptr);
    m_microphone->setLook(Icon(m_page.muted() ? "microphone-off" : "microphone"), m_page.muted() ? "已静音" : "麦克风");
    m_output->setEnabled(media != nullptr);
    m_output->setLook(Icon(m_page.speakerOn() ? "volume-high" : "phone-in-talk"),
                      m_page.speakerOn() ? "扬声器" : "听筒");
    m_camera->setVisible(m_page.videoCall());
    // The same needs as setCamera() has for video, so a tap is not silently ignored when the peer
    // takes no picture.
    m_camera->setEnabled(!m_page.cameraBusy() && media && m_page.videoOutput() && m_page.peerVideoInput());
    const QString cameraLabel = m_page.cameraBusy() ? "请稍候" : cameraOn ? "关闭摄像头" : "开启摄像头";
    m_camera->setLook(Icon(cameraOn ? "video" : "video-off"), cameraLabel);
    m_switch->setVisible(m_page.videoCall());
    m_switch->setEnabled(!m_page.cameraBusy() && media && media->cameraEnabled());
    // Hiding or showing the camera controls changes how many there are to arrange.
    wrapControls();
}

// Spreads the visible controls over as many rows as the window's width calls for. It depends on
// the width and on visibility, so both resizeEvent() and refreshControls() call it.
void CallView::wrapControls()
{
    QList<CallControl *> shown;
    for (auto *control : {m_microphone, m_output, m_camera, m_switch}) {
        // isHidden() asks about the control alone; isVisible() would also be false while the whole
        // group is hidden, and nothing would be arranged.
        if (!control->isHidden())
            shown.append(control);
    }
    // The code below takes the first control and clamps between 1 and the count, which an empty
    // list would break.
    if (shown.isEmpty())
        return;
    auto *rows = static_cast<QGridLayout *>(m_controls->layout());
    const int gap = rows->horizontalSpacing();
    const int room = width() - 2 * theme::kGapHuge;
    const int each = shown.first()->sizeHint().width();
    // n controls take n widths and n - 1 gaps, so one gap is added to the room before dividing. If
    // the gap were 24 and the room 300, 324 / 96 gives 3 controls of 72. The lower bound keeps one
    // per row in the narrowest window.
    const int perRow = std::clamp(static_cast<int>((room + gap) / (each + gap)), 1, static_cast<int>(shown.size()));
    // Rows of equal length where they can be: four controls go two and two rather than three and one.
    const int rowCount = static_cast<int>((shown.size() + perRow - 1) / perRow);
    // Both divisions round up. Four controls with room for three: (4 + 2) / 3 = 2 rows, then (4 +
    // 1) / 2 = 2 columns, so the last one goes to row 1, column 1.
    const int columns = static_cast<int>((shown.size() + rowCount - 1) / rowCount);
    // All four are taken out, hidden ones too, so none keeps a cell from the previous arrangement.
    // Removing from the layout does not delete them.
    for (auto *control : {m_microphone, m_output, m_camera, m_switch})
        rows->removeWidget(control);
    for (int index = 0; index < shown.size(); ++index)
        rows->addWidget(shown.at(index), index / columns, index % columns);
}

// A live call shows the end button, joined by the accept buttons while an incoming call rings; a
// finished call shows only the way back to the chat.
void CallView::refreshButtons()
{
    const bool live = m_page.ringing() || m_page.accepted();
    const bool answering = m_page.ringing() && m_page.incoming();
    m_end->setVisible(live);
    // The page ignores a second action while one runs; disabling the buttons makes that visible.
    m_end->setEnabled(!m_page.busy());
    m_end->setLook(Icon("phone-hangup"), answering ? "拒绝" : "挂断");
    m_accept->setVisible(answering);
    m_accept->setEnabled(!m_page.busy());
    // A video call has two accept buttons, so this one has to say that it answers with voice only.
    m_accept->setLook(Icon("phone"), m_page.videoCall() ? "仅语音接听" : "接听");
    m_videoAccept->setVisible(answering && m_page.videoCall());
    m_videoAccept->setEnabled(!m_page.busy());
    // Shown only when the call is over, when the page is closable and back() leaves at once
    // instead of sending an action.
    m_backToChat->setVisible(!live);
}

// Three layers fill the view; the preview has a fixed size and only moves, staying at the same
// distance from the top right corner.
void CallView::place()
{
    m_remote->setGeometry(rect());
    m_shade->setGeometry(rect());
    m_content->setGeometry(rect());
    m_local->move(width() - kPreviewRight - kPreviewSize.width(), kPreviewTop);
    // Video at the bottom, the shade directly beneath the texts and buttons, the preview above
    // all. With the shade over the content it would dim the texts it is there to support.
    m_remote->lower();
    m_shade->stackUnder(m_content);
    m_local->raise();
}

// This background is what shows while the peer sends no video.
void CallView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::kCallBackground);
}

// The number of controls per row depends on the new width, and the layers follow no layout, so
// both are worked out again here.
void CallView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    wrapControls();
    place();
}

} // namespace dravik
