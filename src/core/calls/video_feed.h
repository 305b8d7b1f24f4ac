// The pictures of one video track as they arrive, for a view to paint. A view of a call's video is a feed together
// with how it is to be shown.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

namespace dravik {

class VideoFeed : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QImage &frame() const { return m_frame; }
    void setFrame(QImage frame);

signals:
    void frameChanged();

private:
    QImage m_frame;
};

struct VideoView {
    QPointer<VideoFeed> feed;
    // "local-" or "remote-" and the track's id: a new track always gets a new view.
    QString key;
    // Fills its box, cutting the edges, rather than fitting inside it.
    bool cover = false;
    bool mirrored = false;
};

} // namespace dravik
