/*
 * Keeps for each slot the encoded bytes of an avatar and one picture decoded from them. face() and
 * reload() both go through slotOf(), which compares load keys and starts load() for a new one. The
 * bytes arrive later; pictureChanged() then tells listeners that face() has something new to
 * decode.
 */
#include "ui/common/avatar_book.h"

#include "core/api/api.h"
#include "core/avatars/avatar_cache.h"
#include "core/state/app_state.h"

namespace dravik {

AvatarBook::AvatarBook(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_cache(state.avatars())
{
}

AvatarPerson AvatarBook::person(const std::optional<MemberRecord> &member) const
{
    if (!member)
        return {};
    const QString id = member->id();
    std::optional<MemberRecord> shown = member;
    if (!id.isEmpty() && !m_state.isMemberDeleted(id)) {
        if (auto known = m_state.member(id))
            shown = std::move(known);
    }
    AvatarPerson person{.id = id,
                        .agent = shown->isAgent(),
                        .displayName = shown->displayName(),
                        .avatarId = shown->avatarId().value_or(QString())};
    // An empty avatar id gives a slot that had a picture a new key, so slotOf() drops the picture
    // and starts no load.
    if (!id.isEmpty() && m_state.isMemberDeleted(id))
        person.avatarId.clear();
    return person;
}

AvatarFace AvatarBook::face(const QString &slot, const AvatarPerson &person, const QString &shownName, int pixels)
{
    Slot &kept = slotOf(slot, person);
    if (kept.bytes && kept.pixels != pixels) {
        kept.picture = decodeAvatar(*kept.bytes, pixels);
        kept.pixels = pixels;
    }
    return {.agent = person.agent, .name = shownName, .picture = kept.picture};
}

void AvatarBook::reload(const QString &slot, const AvatarPerson &person)
{
    slotOf(slot, person);
}

AvatarBook::Slot &AvatarBook::slotOf(const QString &slot, const AvatarPerson &person)
{
    const LoadKey key{.cache = &m_cache,
                      .generation = m_cache.generation(),
                      .memberId = person.id,
                      .memberRevision = m_cache.revision(person.id),
                      .avatarId = person.avatarId};
    Slot *kept = m_slots.object(slot);
    if (kept && kept->key == key)
        return *kept;
    if (!kept) {
        kept = new Slot;
        // The cache owns the slot from here, and a later insert may delete it, so references to
        // slots are only for immediate use.
        m_slots.insert(slot, kept);
    }
    *kept = Slot{.key = key};
    // The slot already holds its key, which load() compares with its own before it keeps the
    // bytes.
    if (m_state.api() && !key.avatarId.isEmpty())
        load(slot, key);
    return *kept;
}

Task<> AvatarBook::load(QString slot, LoadKey key)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_cache.load(m_state.api().get(), m_state.userId(), key.memberId, key.avatarId);
    } catch (const std::exception &) {
        // A failed load, a missing avatar included, leaves the placeholder.
        co_return;
    }
    // Looked up again because the slot may have been dropped or given another key during the wait.
    Slot *kept = m_slots.object(slot);
    if (!bytes || !kept || kept->key != key || m_cache.generation() != key.generation)
        co_return;
    kept->bytes = std::move(bytes);
    // No picture is decoded yet: 0 differs from the side face() asks for, which makes it decode
    // these bytes.
    kept->pixels = 0;
    emit pictureChanged(slot);
}

} // namespace dravik
