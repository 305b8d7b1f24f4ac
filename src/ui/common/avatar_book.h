// The pictures of members, as their avatars show them. Each slot (a member shown somewhere) keeps the key of its
// last load: the avatar cache, the cache's generation, the member id, the member's revision in the cache and the
// avatar id. Asking again with the same key costs one comparison, so every avatar on screen can follow every change
// of the state; a new key drops the picture at once and loads the new one, which is taken only while its key and the
// cache's generation still hold. The session binds the cache; a slot never does.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "ui/common/avatar_look.h"

#include <QCache>
#include <QObject>

#include <optional>

namespace dravik {

class AppState;
class AvatarCache;

// The record an avatar shows, reduced to what it reads.
struct AvatarPerson {
    QString id;
    bool agent = false;
    QString displayName;
    QString avatarId;
};

class AvatarBook : public QObject {
    Q_OBJECT

public:
    // More slots than this forget their least recently shown pictures, which are loaded again when shown.
    static constexpr int kMaxSlots = 512;

    explicit AvatarBook(AppState &state, QObject *parent = nullptr);

    AppState &state() const { return m_state; }

    // The state's fresher record of the member when it knows one; a deleted member shows no picture.
    AvatarPerson person(const std::optional<MemberRecord> &member) const;

    // The face of the person in the slot, its picture decoded for a square of the given side in device pixels.
    // Starts a load when the person's load key changed.
    AvatarFace face(const QString &slot, const AvatarPerson &person, const QString &shownName, int pixels);
    // Only the load key check of face().
    void reload(const QString &slot, const AvatarPerson &person);

signals:
    // A picture arrived for the slot.
    void pictureChanged(const QString &slot);

private:
    struct LoadKey {
        const AvatarCache *cache = nullptr;
        int generation = 0;
        QString memberId;
        // An invalidation drops the member's running load even when the avatar id comes back to the same within
        // one turn: the slot then loads again rather than wait for a result that never comes.
        int memberRevision = 0;
        QString avatarId;

        friend bool operator==(const LoadKey &, const LoadKey &) = default;
    };

    struct Slot {
        LoadKey key;
        std::optional<QByteArray> bytes;
        QImage picture;
        int pixels = 0;
    };

    Slot &slotOf(const QString &slot, const AvatarPerson &person);
    Task<> load(QString slot, LoadKey key);

    AppState &m_state;
    AvatarCache &m_cache;
    QCache<QString, Slot> m_slots{kMaxSlots};
};

} // namespace dravik
