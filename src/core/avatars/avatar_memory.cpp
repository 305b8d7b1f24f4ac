/*
 * Keeps the entries in one vector ordered by last use, so a lookup rewrites the order and eviction
 * takes from the front. m_bytes has to follow each insertion and removal, since the size bound is
 * checked against it alone.
 */
#include "core/avatars/avatar_memory.h"

#include <algorithm>

namespace dravik {

std::optional<QByteArray> AvatarMemory::find(const QString &key)
{
    const auto found = std::ranges::find(m_entries, key, &Entry::key);
    if (found == m_entries.end())
        return std::nullopt;
    // Moves the hit to the back, keeping the order of the others.
    std::rotate(found, found + 1, m_entries.end());
    return m_entries.back().bytes;
}

void AvatarMemory::remember(const QString &key, QByteArray bytes)
{
    if (const auto old = std::ranges::find(m_entries, key, &Entry::key); old != m_entries.end())
        erase(old);
    m_bytes += bytes.size();
    m_entries.push_back({key, std::move(bytes)});
    // The new entry sits at the back and goes last: one bigger than kMaxBytes empties the whole
    // memory, itself included, and the loop ends at 0 bytes.
    while (m_bytes > kMaxBytes || size() > kMaxEntries)
        erase(m_entries.begin());
}

void AvatarMemory::removeWithPrefix(const QString &prefix)
{
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->key.startsWith(prefix)) {
            // Counted off first, because erase() invalidates the iterator.
            m_bytes -= entry->bytes.size();
            entry = m_entries.erase(entry);
        } else {
            ++entry;
        }
    }
}

void AvatarMemory::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

bool AvatarMemory::contains(const QString &key) const
{
    return std::ranges::find(m_entries, key, &Entry::key) != m_entries.end();
}

void AvatarMemory::erase(std::vector<Entry>::iterator entry)
{
    m_bytes -= entry->bytes.size();
    m_entries.erase(entry);
}

} // namespace dravik
