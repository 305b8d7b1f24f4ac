// What the call screen shows: the peer's video or avatar, the call's state and texts, the in-call controls and the
// call buttons. It keeps no state of its own; refresh() brings its widgets in place up to the page's state.
#pragma once

#include <QWidget>

class QHBoxLayout;

namespace dravik {

class Button;
class CallControl;
class CallPage;
class Label;
class PersonAvatar;
class Spinner;
class VideoWidget;

class CallView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAvatarSize = 96;
    static constexpr QSize kPreviewSize{104, 146};
    static constexpr qreal kPreviewRadius = 12;
    static constexpr int kPreviewRight = 16;
    static constexpr int kPreviewTop = 50;
    // Room on the right of the video heading, for the local preview.
    static constexpr int kHeadingRightRoom = 124;

    explicit CallView(CallPage &page);

    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeading();
    QWidget *buildCentre();
    QWidget *buildControls();
    QWidget *buildButtons();
    void refreshTexts(bool withVideo);
    void refreshControls();
    void refreshButtons();
    // Lays the in-call controls out in as many rows as the width needs, each row centred.
    void wrapControls();
    void place();

    CallPage &m_page;
    VideoWidget *m_remote;
    VideoWidget *m_local;
    QWidget *m_shade;
    QWidget *m_content;

    QWidget *m_videoHeading = nullptr;
    Label *m_videoMode = nullptr;
    Label *m_videoName = nullptr;
    Label *m_videoDuration = nullptr;

    Label *m_mode = nullptr;
    QWidget *m_centre = nullptr;
    PersonAvatar *m_avatar = nullptr;
    Label *m_name = nullptr;
    Label *m_status = nullptr;

    Label *m_noVideo = nullptr;
    Spinner *m_spinner = nullptr;
    Label *m_notice = nullptr;
    Label *m_error = nullptr;
    Button *m_reconnect = nullptr;

    QWidget *m_controls = nullptr;
    CallControl *m_microphone = nullptr;
    CallControl *m_output = nullptr;
    CallControl *m_camera = nullptr;
    CallControl *m_switch = nullptr;

    CallControl *m_end = nullptr;
    CallControl *m_accept = nullptr;
    CallControl *m_videoAccept = nullptr;
    Button *m_backToChat = nullptr;
};

} // namespace dravik
