/*
 * load() makes the folder, has fetch() fill it and yields the path, while m_directory keeps the
 * folder where both close() and a failed load find it. The access and the closed flag are asked
 * before the work and again after the fetch, since either may change while the load is suspended.
 * fetch() takes the file from the archive when it can and downloads it otherwise.
 */
#include "core/chat/media_original.h"

#include "base/errors.h"
#include "base/files.h"
#include "core/api/api.h"
#include "core/history/history_files.h"
#include "core/media/attachment_downloads.h"
#include "core/media/save_as_flow.h"
#include "core/state/app_state.h"

#include <QDir>
#include <QTemporaryDir>

namespace dravik {
MediaOriginal::MediaOriginal(MediaAccess access, MediaReference reference)
    : m_access(std::move(access))
    , m_reference(std::move(reference))
{
}

void MediaOriginal::close()
{
    m_closed = true;
    removeDirectory();
}

void MediaOriginal::checkOpen() const
{
    if (m_closed)
        throw StateError(kClosedText);
}

void MediaOriginal::removeDirectory() const
{
    if (m_directory)
        QDir(*m_directory).removeRecursively();
}

QString MediaOriginal::makeDirectory()
{
    const QString attachments = m_access.appState().platform().folders.temporary + "/attachments";
    makeFolder(attachments);
    // QTemporaryDir replaces the six X with random characters until the name is unused.
    QTemporaryDir directory(attachments + "/" + kFolderPrefix + "XXXXXX");
    if (!directory.isValid())
        throw FileError(directory.errorString());
    // Otherwise the folder would be deleted when this local object goes out of scope at the
    // return. From here on only removeDirectory() deletes it.
    directory.setAutoRemove(false);
    m_directory = directory.path();
    return directory.path() + "/" + m_reference.name();
}

Task<QString> MediaOriginal::load(std::shared_ptr<MediaOriginal> original)
{
    original->m_access.check();
    original->checkOpen();
    const QString target = original->makeDirectory();
    try {
        co_await fetch(original, target);
        original->m_access.check();
        // A close during the fetch has already deleted the folder, so the path must not be handed
        // out.
        original->checkOpen();
    } catch (...) {
        // The folder goes first because each of the two checks below may throw.
        original->removeDirectory();
        // A fetch broken off by the close or by the lost access fails as that, not as what broke.
        original->checkOpen();
        original->m_access.check();
        throw;
    }
    co_return target;
}

Task<> MediaOriginal::fetch(std::shared_ptr<MediaOriginal> original, QString target)
{
    original->checkOpen();
    original->m_access.check();
    const MediaReference &reference = original->m_reference;
    const QString conversation = original->m_access.conversationId();
    const auto archive = original->m_access.appState().attachments().archive();
    // Only a version of 1 or more can be asked of the archive. Without an archive, version 3 is
    // still requested as 3, while version 0 is left out of the download.
    if (!archive || reference.version() < 1) {
        const auto version = reference.pinned() ? std::optional(reference.version()) : std::nullopt;
        co_await original->m_access.api()->downloadWithProgress(reference.id(), target, version,
                                                                {.conversation = conversation});
        co_return;
    }
    const QString archived = co_await archive->obtain(reference.id(), reference.version(), kOriginalVariant,
                                                      {.conversationId = conversation});
    original->m_access.check();
    // The viewer gets a copy, so deleting its folder leaves the archived file in place.
    co_await copyFileExact(archived, target);
}

} // namespace dravik
