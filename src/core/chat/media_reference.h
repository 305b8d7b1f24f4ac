// What the chat knows of an image or video that it shows: the kind and the message body, read into the id, version,
// a name that is safe for a local file, the duration and the aspect ratio. Also the two helpers that senders and
// viewers share: the media kind of a path and the display text of a duration.
#pragma once

#include "base/clock.h"
#include "core/records/message_bodies.h"

#include <optional>

namespace dravik {

namespace media_kind {
inline const QString kImage = "image";
inline const QString kVideo = "video";
} // namespace media_kind

// "image", "video" or nothing, by the path's ending.
std::optional<QString> mediaKindForPath(const QString &path);
// Minutes padded to two digits at least, a colon and the seconds: 01:05.
QString mediaTime(Duration duration);

class MediaReference {
public:
    static constexpr double kMinAspectRatio = 0.6;
    static constexpr double kMaxAspectRatio = 1.8;

    MediaReference(QString kind, MediaMessageBody body);

    const QString &kind() const { return m_kind; }
    const MediaMessageBody &body() const { return m_body; }

    // Empty when the body has none; the content plan shows such a body as unsupported.
    QString id() const;
    qint64 version() const;
    bool pinned() const { return version() > 0; }
    bool video() const { return m_kind == media_kind::kVideo; }
    // Always ends as the kind's files do, so that a copy handed to the system opens as what it claims to be.
    QString name() const;
    QString duration() const;
    double aspectRatio() const;

private:
    QString m_kind;
    MediaMessageBody m_body;
};

} // namespace dravik
