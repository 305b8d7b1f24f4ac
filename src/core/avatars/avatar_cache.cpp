/*
 * Answers an avatar request from memory, then disk, then the service, and fills the faster layers
 * on the way back. Equal requests share one run through m_inFlight. loadFresh and fetch take a
 * snapshot before they suspend and compare it afterwards, because bind, clear, detach or
 * invalidate may run in between. bind has to come first: until then load gives none.
 */
#include "core/avatars/avatar_cache.h"

#include "core/api/api.h"

namespace dravik {
namespace {

constexpr int kNotFound = 404;

QString avatarKey(const QString &memberId, const QString &avatarId)
{
    return memberId + "/" + avatarId;
}

std::optional<QString> tokenOf(const Api *api)
{
    if (!api)
        return std::nullopt;
    return api->token();
}

} // namespace

AvatarCache::AvatarCache(AvatarDisk::DirectorySource applicationSupport)
    : m_disk(std::move(applicationSupport))
{
}

void AvatarCache::bind(Api *api, const QString &userId, bool preserveOrganizations)
{
    const auto token = tokenOf(api);
    // Three cases: a changed user or token also wipes the disk, the same three values change
    // nothing, and the rest only starts a generation. After detach m_userId is empty, so the next
    // bind falls in the last case and keeps the disk, where scope() gives each account its own
    // folder.
    if (!m_userId.isEmpty() && (userId != m_userId || token != m_token) && !preserveOrganizations) {
        // Not waited for: memory is emptied before clear returns, and AvatarDisk::root holds later
        // disk use back until the wipe has ended.
        clear();
    } else if (api == m_api && token == m_token && userId == m_userId) {
        return;
    } else {
        startGeneration();
    }
    m_api = api;
    m_token = token;
    m_userId = userId;
}

Task<std::optional<QByteArray>> AvatarCache::load(Api *api, QString userId, QString memberId, QString avatarId)
{
    if (!isBound(api, userId) || memberId.isEmpty() || avatarId.isEmpty())
        return ready(std::optional<QByteArray>());
    const auto key = avatarKey(memberId, avatarId);
    if (auto kept = m_memory.find(key))
        return ready(std::move(kept));
    // Member "m1", avatar "a1" and revision 2 give "m1/a1#2"; after an invalidation the next load
    // runs as "m1/a1#3". A member never invalidated counts as revision 0.
    const auto flight = key + "#" + QString::number(m_memberRevisions.value(memberId));
    return m_inFlight.run(flight, [&] { return loadFresh(api, memberId, avatarId); });
}

void AvatarCache::invalidate(const QString &memberId)
{
    ++m_memberRevisions[memberId];
    // The slash keeps member "1" from also dropping the entries of member "12".
    m_memory.removeWithPrefix(memberId + "/");
    // Loads in flight of the member are keyed by its old revision: nobody joins them any more.
    if (const auto &root = m_disk.knownRoot())
        m_disk.remove(*root + "/" + scope() + "/" + safeSegment(memberId));
}

Task<> AvatarCache::clear()
{
    // Comes before the wipe, so that a writeDisk still waiting for the root sees another
    // generation and gives up instead of filling the emptied folder.
    startGeneration();
    return m_disk.wipe();
}

void AvatarCache::detach()
{
    startGeneration();
    m_api.clear();
    m_token.reset();
    m_userId.clear();
}

AvatarCache::Snapshot AvatarCache::snapshot(const QString &memberId) const
{
    return {m_generation, m_api, tokenOf(m_api), m_userId, memberId, m_memberRevisions.value(memberId)};
}

bool AvatarCache::isBound(const Api *api, const QString &userId) const
{
    // The token is read from the client again, so a client whose token changed since bind no
    // longer counts as bound.
    return api && api == m_api && tokenOf(api) == m_token && !userId.isEmpty() && userId == m_userId;
}

bool AvatarCache::isCurrent(const Snapshot &snapshot) const
{
    // A client that is gone is never current, although two null pointers are equal.
    return snapshot.generation == m_generation && snapshot.api && snapshot.api == m_api &&
           snapshot.token == tokenOf(snapshot.api) && snapshot.userId == m_userId &&
           snapshot.memberRevision == m_memberRevisions.value(snapshot.memberId);
}

Task<std::optional<QByteArray>> AvatarCache::loadFresh(QPointer<Api> api, QString memberId, QString avatarId)
{
    const auto started = snapshot(memberId);
    const auto key = avatarKey(memberId, avatarId);
    const auto kept = co_await readDisk(memberId, avatarId);
    if (!isCurrent(started))
        co_return std::nullopt;
    // Memory is asked a second time because it may have been filled while the disk was being read.
    if (auto filled = m_memory.find(key))
        co_return filled;
    if (kept) {
        m_memory.remember(key, *kept);
        co_return kept;
    }
    co_return co_await fetch(api, memberId, avatarId);
}

Task<std::optional<QByteArray>> AvatarCache::fetch(QPointer<Api> api, QString memberId, QString avatarId)
{
    const auto started = snapshot(memberId);
    QByteArray bytes;
    try {
        bytes = co_await api->avatar(memberId, avatarId);
    } catch (const ApiException &error) {
        // A late 404 from an earlier binding must not be reported as the present session's.
        if (error.status() == kNotFound && isCurrent(started) && m_onNotFound)
            m_onNotFound(memberId);
        throw;
    }
    if (!isCurrent(started))
        co_return std::nullopt;
    m_memory.remember(avatarKey(memberId, avatarId), bytes);
    co_await writeDisk(memberId, avatarId, bytes);
    co_return bytes;
}

Task<std::optional<QByteArray>> AvatarCache::readDisk(QString memberId, QString avatarId)
{
    // Built before the wait: scope() reads m_api and m_userId, which a bind may change while the
    // root is being resolved.
    const auto file = avatarDiskKey(scope(), memberId, avatarId);
    const auto root = co_await m_disk.root();
    if (!root)
        co_return std::nullopt;
    co_return co_await m_disk.read(*root + "/" + file);
}

Task<> AvatarCache::writeDisk(QString memberId, QString avatarId, QByteArray bytes)
{
    const auto file = avatarDiskKey(scope(), memberId, avatarId);
    const auto generation = m_generation;
    const auto root = co_await m_disk.root();
    if (!root || generation != m_generation)
        co_return;
    const auto path = *root + "/" + file;
    co_await m_disk.write(path, bytes);
    // Written for a session that ended meanwhile: it must not stay behind.
    if (generation != m_generation)
        co_await m_disk.remove(path);
}

void AvatarCache::startGeneration()
{
    ++m_generation;
    m_memory.clear();
    // Revisions start at 0 again below, so without this a load of the new binding could join an
    // old one under the same key, such as "m1/a1#0". Old snapshots still differ by their
    // generation.
    m_inFlight.clear();
    m_memberRevisions.clear();
}

QString AvatarCache::scope() const
{
    return avatarScope(m_api ? m_api->server() : QString(), m_userId);
}

} // namespace dravik
