/*
 * Walks the folder tree twice in the background, first for stale transfer folders and then for
 * stale single files, and adds up what was deleted. Both walks use one cutoff, taken when the
 * purge is called, and an item without a valid time is kept.
 */
#include "core/media/partial_purge.h"

#include "base/background.h"
#include "base/clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace dravik {
namespace {

// The private folder of a whole-file transfer, which a program ended half way leaves behind.
const QString kTransferFolderPrefix = ".download-";

// The latest change to a file in the folder; the folder's own for an empty one.
QDateTime lastChanged(const QString &folder)
{
    // The files' own times are needed because writing on into an existing file doesn't change its
    // folder's time, so a running transfer could look stale.
    const auto files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    if (files.isEmpty())
        return QFileInfo(folder).lastModified();
    QDateTime latest;
    for (const QFileInfo &file : files) {
        if (!latest.isValid() || file.lastModified() > latest)
            latest = file.lastModified();
    }
    return latest;
}

int purgeTransferFolders(const QString &folder, const QDateTime &cutoff)
{
    // Collected first and deleted after the walk, as removing folders would change the tree under
    // the iterator.
    QStringList stale;
    QDirIterator folders(folder, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString path = folders.next();
        if (!folders.fileName().startsWith(kTransferFolderPrefix))
            continue;
        const QDateTime changed = lastChanged(path);
        if (changed.isValid() && changed <= cutoff)
            stale.append(path);
    }
    int deleted = 0;
    for (const QString &path : std::as_const(stale)) {
        if (QDir(path).removeRecursively())
            ++deleted;
    }
    return deleted;
}

int purge(const QString &folder, const QDateTime &cutoff)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    // Goes first, so the content of a deleted transfer folder goes with it and the whole counts as
    // one.
    int deleted = purgeTransferFolders(folder, cutoff);
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString name = entry.fileName();
        // "a.part.json" doesn't end in ".part", hence the second test.
        if (!name.endsWith(".part") && !name.endsWith(".part.json"))
            continue;
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || modified > cutoff)
            continue;
        if (QFile::remove(entry.filePath()))
            ++deleted;
    }
    return deleted;
}

} // namespace

Task<int> purgeStalePartialDownloads(QString folder)
{
    // The 168 hours become 604800 seconds. A file changed exactly at the cutoff is deleted, one
    // changed a second later stays.
    const QDateTime cutoff = now().addSecs(-std::chrono::seconds(kPartialDownloadLifetime).count());
    return runInBackground([folder, cutoff] { return purge(folder, cutoff); });
}

} // namespace dravik
