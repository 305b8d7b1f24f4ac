// The panel over the chat while a voice recording is prepared or runs: what releasing will do, the time, and the
// microphone's level. It takes no input, so the gesture stays with the hold-to-talk button.
#pragma once

#include "base/clock.h"

#include <QWidget>

namespace dravik {

class Label;

class VoiceRecordingOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPanelWidth = 220;
    static constexpr int kMaxSeconds = 60;
    // From this many seconds left, the time left is shown.
    static constexpr int kWarnSeconds = 10;

    explicit VoiceRecordingOverlay(QWidget *parent = nullptr);

    void setState(bool preparing, bool armed, Duration elapsed, qreal level);

    QString title() const;
    QString hint() const;
    // "还可录制 N 秒", or empty.
    QString remaining() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF panel() const;

    bool m_preparing = true;
    bool m_armed = false;
    Duration m_elapsed{};
    qreal m_level = 0;
};

} // namespace dravik
