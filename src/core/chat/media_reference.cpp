/*
 * Derives what the viewer and the file code need from a message body that may lack a name or hold
 * odd values. name() relies on mediaKindForPath() to see whether the ending fits the kind, and
 * duration() on mediaTime() for the text.
 */
#include "core/chat/media_reference.h"

#include <algorithm>

namespace dravik {
namespace {

const QStringList kImageEndings{".png",  ".jpg",  ".jpeg", ".gif", ".webp", ".heic",
                                ".heif", ".avif", ".bmp",  ".tif", ".tiff"};
const QStringList kVideoEndings{".mp4", ".mov", ".m4v"};
const QString kImageDefaultName = "图片.jpg";
const QString kVideoDefaultName = "视频.mp4";
const QString kImageDefaultEnding = ".jpg";
const QString kVideoDefaultEnding = ".mp4";

bool endsWithAny(const QString &lowered, const QStringList &endings)
{
    return std::ranges::any_of(endings, [&](const QString &ending) { return lowered.endsWith(ending); });
}

bool unsafeInName(QChar character)
{
    static const QString kUnsafe = "\\/:*?\"<>|";
    return character.unicode() <= 0x1f || kUnsafe.contains(character);
}

} // namespace

std::optional<QString> mediaKindForPath(const QString &path)
{
    // The endings are listed in lower case, so "A.JPG" matches only after this.
    const QString lowered = path.toLower();
    if (endsWithAny(lowered, kImageEndings))
        return media_kind::kImage;
    if (endsWithAny(lowered, kVideoEndings))
        return media_kind::kVideo;
    return std::nullopt;
}

QString mediaTime(Duration duration)
{
    // Part seconds are cut off and a negative duration counts as zero. 65,900 ms give 65 seconds
    // and "01:05", and an hour gives "60:00", as there is no hours part.
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    const QString minutes = QString::number(seconds / 60).rightJustified(2, '0');
    return minutes + ":" + QString::number(seconds % 60).rightJustified(2, '0');
}

MediaReference::MediaReference(QString kind, MediaMessageBody body)
    : m_kind(std::move(kind))
    , m_body(std::move(body))
{
}

QString MediaReference::id() const
{
    return m_body.fileId().value_or(QString());
}

qint64 MediaReference::version() const
{
    return m_body.fileVersion();
}

QString MediaReference::name() const
{
    const QString fallback = video() ? kVideoDefaultName : kImageDefaultName;
    QString name = m_body.name().value_or(fallback);
    // Path separators become "_" too, so the name can't lead out of its folder: "a/b.png" turns
    // into "a_b.png".
    for (QChar &character : name) {
        if (unsafeInName(character))
            character = '_';
    }
    name = name.trimmed();
    // This also holds for an empty name, and it catches "." and "..", which name folders.
    if (std::ranges::all_of(name, [](QChar character) { return character == '.'; }))
        return fallback;
    // The ending is added, not exchanged: an image called "clip.mp4" becomes "clip.mp4.jpg".
    if (mediaKindForPath(name) != m_kind)
        name += video() ? kVideoDefaultEnding : kImageDefaultEnding;
    return name;
}

QString MediaReference::duration() const
{
    return mediaTime(Duration(m_body.durationMs()));
}

double MediaReference::aspectRatio() const
{
    const double ratio = double(m_body.width()) / double(m_body.height());
    // The bounds keep extreme shapes displayable: 3000 by 1000 gives 3.0 and is held to 1.8, 1080
    // by 1920 gives 0.5625 and is raised to 0.6.
    return std::clamp(ratio, kMinAspectRatio, kMaxAspectRatio);
}

} // namespace dravik
