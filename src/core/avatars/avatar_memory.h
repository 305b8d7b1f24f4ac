// The in-memory layer of the avatar cache: image bytes by key, bounded in count and size, least recently used first.
#pragma once

#include "base/units.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace dravik {

class AvatarMemory {
public:
    static constexpr qsizetype kMaxEntries = 64;
    static constexpr qint64 kMaxBytes = 16_MiB;

    // A hit counts as a use: the entry becomes the most recent.
    std::optional<QByteArray> find(const QString &key);
    // Replaces an entry of the same key, then evicts the least recently used until both bounds hold.
    void remember(const QString &key, QByteArray bytes);
    void removeWithPrefix(const QString &prefix);
    void clear();

    bool contains(const QString &key) const;
    qsizetype size() const { return qsizetype(m_entries.size()); }
    qint64 bytes() const { return m_bytes; }

private:
    struct Entry {
        QString key;
        QByteArray bytes;
    };

    void erase(std::vector<Entry>::iterator entry);

    // Few enough for a linear search; the front is the least recently used.
    std::vector<Entry> m_entries;
    qint64 m_bytes = 0;
};

} // namespace dravik
