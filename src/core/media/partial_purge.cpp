#include "core/media/partial_purge.h"

#include "base/background.h"
#include "base/clock.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace dravik {
namespace {

int purge(const QString &folder, const QDateTime &cutoff)
{
    if (!QFileInfo(folder).isDir())
        return 0;
    int deleted = 0;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString name = entry.fileName();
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
    const QDateTime cutoff = now().addSecs(-std::chrono::seconds(kPartialDownloadLifetime).count());
    return runInBackground([folder, cutoff] { return purge(folder, cutoff); });
}

} // namespace dravik
