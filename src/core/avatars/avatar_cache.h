// Members' avatars in memory and on disk, fetched from the service when missing. The one cache of the application
// lives as long as it and is bound to one session (service client, token, user) at a time; every result that was
// started under another binding, before a clear, or before its member was invalidated is dropped, so a picture of
// the wrong person or of an old session never shows.
#pragma once

#include "base/async.h"
#include "core/avatars/avatar_disk.h"
#include "core/avatars/avatar_memory.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace dravik {

class Api;

class AvatarCache : public QObject {
public:
    explicit AvatarCache(AvatarDisk::DirectorySource applicationSupport);

    // Made by the session alone, as it begins. A new user or token wipes memory and disk (unless organizations are
    // preserved); a new client object for the same user and token only starts a new generation.
    void bind(Api *api, const QString &userId, bool preserveOrganizations = false);
    // The avatar's bytes, or none for an empty id, for a client, token or user other than the bound ones, and for a
    // result that became stale. A failed download, a 404 included, is passed on. A load never binds: a screen that
    // still holds the client of a session being signed out must not bind the cache to it again.
    Task<std::optional<QByteArray>> load(Api *api, QString userId, QString memberId, QString avatarId);
    // The member's avatar changed or the member is gone: running loads of it count as stale.
    void invalidate(const QString &memberId);
    // Empties memory at once; the task ends when the disk folder has been wiped (or marked for wiping).
    Task<> clear();
    // Forgets the binding and memory, keeps the disk.
    void detach();

    // Raised whenever the binding changes, and on clear and detach.
    int generation() const { return m_generation; }
    // Raised for the member by each invalidation; a new generation starts all members again.
    int revision(const QString &memberId) const { return m_memberRevisions.value(memberId); }
    // Called with the member id when the service has no avatar for it.
    void setOnNotFound(std::function<void(const QString &)> onNotFound) { m_onNotFound = std::move(onNotFound); }

private:
    // What a load or fetch started with; it is current while all of it still holds.
    struct Snapshot {
        int generation = 0;
        QPointer<Api> api;
        std::optional<QString> token;
        QString userId;
        QString memberId;
        int memberRevision = 0;
    };

    Snapshot snapshot(const QString &memberId) const;
    bool isBound(const Api *api, const QString &userId) const;
    bool isCurrent(const Snapshot &snapshot) const;
    void startGeneration();
    QString scope() const;

    Task<std::optional<QByteArray>> loadFresh(QPointer<Api> api, QString memberId, QString avatarId);
    Task<std::optional<QByteArray>> fetch(QPointer<Api> api, QString memberId, QString avatarId);
    Task<std::optional<QByteArray>> readDisk(QString memberId, QString avatarId);
    Task<> writeDisk(QString memberId, QString avatarId, QByteArray bytes);

    QPointer<Api> m_api;
    std::optional<QString> m_token;
    QString m_userId;
    int m_generation = 0;
    AvatarMemory m_memory;
    // Keyed by avatar key and member revision, so that nobody joins a load that an invalidation made stale.
    InFlightMap<QString, std::optional<QByteArray>> m_inFlight;
    QHash<QString, int> m_memberRevisions;
    std::function<void(const QString &)> m_onNotFound;
    AvatarDisk m_disk;
};

} // namespace dravik
