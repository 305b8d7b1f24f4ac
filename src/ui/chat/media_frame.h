// The place of an image or a video in a message, sized from the aspect ratio that the body carries before a single
// pixel of it has arrived, so that nothing moves when the picture comes. Until the preview is wired in it shows a
// calm tile with the kind's glyph; a click opens the media.
#pragma once

#include "ui/chat/tap_area.h"

namespace dravik {

// The box of a picture of this size in a message: within 240 × 240 pixels, with its aspect ratio held between 1:3
// and 3:1, so that a panorama stays visible. A width or height below 1 counts as 1.
QSize mediaBox(qint64 width, qint64 height);

class MediaFrame : public TapArea {
    Q_OBJECT

public:
    MediaFrame(bool video, qint64 width, qint64 height, qint64 durationMs, QWidget *parent = nullptr);

    QSize sizeHint() const override { return m_box; }
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_video;
    QSize m_box;
    qint64 m_durationMs;
};

} // namespace dravik
