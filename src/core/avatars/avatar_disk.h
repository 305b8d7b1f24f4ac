// The on-disk layer of the avatar cache: the "avatar-cache" folder in the application-support folder, with one
// folder per account. All file work runs in order on one thread of its own, so a wipe, a write and a deletion of
// the same files never overlap.
#pragma once

#include "base/background.h"
#include "base/units.h"

#include <QObject>

#include <functional>
#include <optional>

namespace dravik {

// A disk file is used only when its size is in this range.
constexpr qint64 kMaxAvatarFileBytes = 2_MiB;

// The account's folder name: base64url of the service address, "|" and the user id, without padding.
QString avatarScope(const QString &server, const QString &userId);
// Every character but A-Z, a-z, 0-9, "_" and "-" becomes "_".
QString safeSegment(const QString &text);
// The avatar's file below the root: scope, safe member id and safe avatar id with ".img".
QString avatarDiskKey(const QString &scope, const QString &memberId, const QString &avatarId);

class AvatarDisk : public QObject {
public:
    // Gives the application-support folder; it may throw.
    using DirectorySource = std::function<QString()>;

    explicit AvatarDisk(DirectorySource applicationSupport);

    // The root folder, created when needed, or none while it cannot be had (a later call tries again). Waits for a
    // running wipe, and completes a wipe that failed before the folder is used.
    Task<std::optional<QString>> root();
    // The root as far as it is known now, without touching the disk.
    const std::optional<QString> &knownRoot() const { return m_root; }

    // None when the file is missing, unreadable or of an odd size.
    Task<std::optional<QByteArray>> read(QString path);
    // Creates the missing folders and writes the file, flushed. Failures are ignored.
    Task<> write(QString path, QByteArray bytes);
    // A file or a folder with all it holds. Failures are ignored.
    Task<> remove(QString path);

    // Deletes the root folder with everything in it and makes it again empty, at once, whether or not it was used
    // in this run. When that fails, the next use of the root deletes it first.
    Task<> wipe();

private:
    std::optional<QString> rootPath() const;
    Task<std::optional<QString>> resolveRoot();
    Task<> wipeRoot();
    Task<> forgetWipe(Task<> wipe, quint64 id);

    DirectorySource m_applicationSupport;
    std::optional<QString> m_root;
    bool m_wipeBeforeUse = false;
    std::optional<Task<>> m_pendingWipe;
    quint64 m_lastWipe = 0;
    Worker m_worker;
};

} // namespace dravik
