// Paints the pictures of one call video as they arrive: fitted inside its box or filling it, mirrored or not.
#pragma once

#include "core/calls/video_feed.h"

#include <QWidget>

namespace dravik {

class VideoWidget : public QWidget {
    Q_OBJECT

public:
    explicit VideoWidget(qreal radius = 0, QWidget *parent = nullptr);

    // Shows another view, or nothing; the same key keeps what is shown.
    void setView(const std::optional<VideoView> &view);
    const QString &key() const { return m_view.key; }
    // The picture shown last, for tests and screenshots.
    QImage frame() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    VideoView m_view;
    QMetaObject::Connection m_frames;
};

} // namespace dravik
