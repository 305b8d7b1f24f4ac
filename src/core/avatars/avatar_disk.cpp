/*
 * Keeps avatar files below one root folder. Jobs on m_worker touch only the paths and bytes they
 * captured; m_root, m_wipeBeforeUse and the pending wipe change outside those jobs, between
 * suspensions. root() waits for a running wipe and then resolves the folder, and wipe replaces it,
 * so each has to notice when the other ran meanwhile.
 */
#include "core/avatars/avatar_disk.h"

#include "base/async.h"
#include "base/files.h"
#include "base/text.h"

#include <QDir>
#include <QFileInfo>

namespace dravik {
namespace {

const char *const kFolderName = "avatar-cache";

// Blocking. True when the folder exists afterwards, emptied first when asked.
bool makeRoot(const QString &folder, bool empty)
{
    // A failed removal ends here instead of going on to mkpath, so that the caller learns that old
    // files may remain.
    if (empty && QFileInfo::exists(folder) && !QDir(folder).removeRecursively())
        return false;
    return QDir().mkpath(folder);
}

bool isAvatarChar(QChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

QString avatarScope(const QString &server, const QString &userId)
{
    return base64Url((server + "|" + userId).toUtf8());
}

// One character in, one out: "../a" becomes "___a", so an id can't lead the path out of its
// folder.
QString safeSegment(const QString &text)
{
    QString safe = text;
    for (auto &c : safe) {
        if (!isAvatarChar(c))
            c = '_';
    }
    return safe;
}

QString avatarDiskKey(const QString &scope, const QString &memberId, const QString &avatarId)
{
    return scope + "/" + safeSegment(memberId) + "/" + safeSegment(avatarId) + ".img";
}

AvatarDisk::AvatarDisk(DirectorySource applicationSupport)
    : m_applicationSupport(std::move(applicationSupport))
{
}

// The wait is a loop because another wipe may have become the pending one by the time the first
// has ended.
Task<std::optional<QString>> AvatarDisk::root()
{
    // A wipe that has ended counts as over at once, before its task is forgotten: waiting on it again would not
    // give the event loop a turn.
    while (m_pendingWipe && !m_pendingWipe->done())
        co_await settled(*m_pendingWipe);
    if (m_root)
        co_return m_root;
    co_return co_await resolveRoot();
}

Task<std::optional<QByteArray>> AvatarDisk::read(QString path)
{
    co_return co_await m_worker.run([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (file.size() < 1 || file.size() > kMaxAvatarFileBytes || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Asks for one byte more than the limit, 2097153 in place of 2097152, so that a file that
        // grew after the size check is noticed and refused instead of being cut short.
        auto bytes = file.read(kMaxAvatarFileBytes + 1);
        if (bytes.isEmpty() || bytes.size() > kMaxAvatarFileBytes)
            return std::nullopt;
        return bytes;
    });
}

Task<> AvatarDisk::write(QString path, QByteArray bytes)
{
    co_await m_worker.run([path, bytes] {
        try {
            makeFolder(QFileInfo(path).path());
            writeFile(path, bytes);
        } catch (const FileError &) {
            // A missing file is fetched again later.
        }
    });
}

Task<> AvatarDisk::remove(QString path)
{
    co_await m_worker.run([path] {
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    });
}

Task<> AvatarDisk::wipe()
{
    // Numbers the wipe before it starts: resolveRoot compares this number to see whether a wipe
    // began while it waited for the worker.
    const auto id = ++m_lastWipe;
    const auto wiping = wipeRoot();
    m_pendingWipe = wiping;
    forgetWipe(wiping, id);
    return wiping;
}

std::optional<QString> AvatarDisk::rootPath() const
{
    try {
        const auto support = m_applicationSupport();
        // Joining an empty answer with the folder name would give "/avatar-cache", at the top of
        // the file system.
        if (support.isEmpty())
            return std::nullopt;
        return support + "/" + kFolderName;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

Task<std::optional<QString>> AvatarDisk::resolveRoot()
{
    const auto folder = rootPath();
    if (!folder)
        co_return std::nullopt;
    // Taken now, so that a second caller meanwhile doesn't wipe what the first one has begun to use.
    const bool empty = std::exchange(m_wipeBeforeUse, false);
    const auto wipes = m_lastWipe;
    const bool made = co_await m_worker.run([folder, empty] { return makeRoot(*folder, empty); });
    if (!made) {
        // The wipe taken over above is still owed, so the flag is set again; the "or" keeps one
        // that a failed wipeRoot set meanwhile.
        m_wipeBeforeUse = m_wipeBeforeUse || empty;
        co_return std::nullopt;
    }
    // A wipe that began meanwhile decides what the folder is now.
    if (m_lastWipe != wipes)
        co_return co_await root();
    m_root = folder;
    co_return folder;
}

Task<> AvatarDisk::wipeRoot()
{
    // Forgotten before the first wait, so that knownRoot gives none while the folder is being
    // emptied.
    m_root.reset();
    const auto folder = rootPath();
    if (!folder) {
        // With no folder to wipe the task still ends normally; the flag leaves the emptying to
        // resolveRoot.
        m_wipeBeforeUse = true;
        co_return;
    }
    const bool made = co_await m_worker.run([folder] { return makeRoot(*folder, true); });
    if (made) {
        m_wipeBeforeUse = false;
        m_root = folder;
    } else {
        m_wipeBeforeUse = true;
    }
}

Task<> AvatarDisk::forgetWipe(Task<> wipe, quint64 id)
{
    co_await settled(wipe);
    // When wipe 1 ends after wipe 2 has begun, 1 differs from m_lastWipe and the pending wipe 2
    // stays in place for root() to wait on.
    if (id == m_lastWipe)
        m_pendingWipe.reset();
}

} // namespace dravik
