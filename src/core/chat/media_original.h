// A temporary local copy of an image's or video's original, for the viewer. Each load makes a folder of its own
// under the temporary "attachments" folder, so two viewers of one file never share a copy, and every way out of a
// load that doesn't hand the copy on deletes that folder. Closing deletes it too, and makes a running load fail.
#pragma once

#include "base/task.h"
#include "core/chat/media_access.h"
#include "core/chat/media_reference.h"

#include <optional>

namespace dravik {

class MediaOriginal {
public:
    static inline const QString kClosedText = "页面已关闭";
    static inline const QString kFolderPrefix = "media-";

    MediaOriginal(MediaAccess access, MediaReference reference);

    // The path of the whole copy. Fails with a StateError when the access is stale or the original was closed.
    static Task<QString> load(std::shared_ptr<MediaOriginal> original);
    // Never fails.
    void close();

    bool closed() const { return m_closed; }
    const std::optional<QString> &directory() const { return m_directory; }

private:
    void checkOpen() const;
    void removeDirectory() const;
    QString makeDirectory();
    static Task<> fetch(std::shared_ptr<MediaOriginal> original, QString target);

    MediaAccess m_access;
    MediaReference m_reference;
    std::optional<QString> m_directory;
    bool m_closed = false;
};

} // namespace dravik
