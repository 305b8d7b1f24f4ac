/*
 * Stores the new picture before signalling, so listeners read the new one.
 */
#include "core/calls/video_feed.h"

namespace dravik {

void VideoFeed::setFrame(QImage frame)
{
    m_frame = std::move(frame);
    emit frameChanged();
}

} // namespace dravik
