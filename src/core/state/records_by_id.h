// A list of records in its own order that also finds each record by its id at once, for lists that are looked up
// by id far more often than they change, such as an organization's thousands of members.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace dravik {

template <class R>
class RecordsById {
public:
    const QList<R> &list() const { return m_records; }
    // Raised by every change, so that whoever shows the records can tell whether they may have changed.
    quint64 revision() const { return m_revision; }

    void assign(QList<R> records)
    {
        m_records = std::move(records);
        reindex();
        ++m_revision;
    }

    void clear()
    {
        m_records.clear();
        m_index.clear();
        ++m_revision;
    }

    // The first record of the id; null for none.
    const R *find(const QString &id) const
    {
        const auto at = m_index.constFind(id);
        return at == m_index.cend() ? nullptr : &m_records[*at];
    }

    // In place of the first record of its id, or else at the end.
    void put(const R &record)
    {
        ++m_revision;
        const auto id = record.id();
        if (const auto at = m_index.constFind(id); at != m_index.cend()) {
            m_records[*at] = record;
            return;
        }
        m_index.insert(id, m_records.size());
        m_records.append(record);
    }

    void remove(const QString &id)
    {
        ++m_revision;
        if (m_records.removeIf([&](const R &record) { return record.id() == id; }) > 0)
            reindex();
    }

private:
    void reindex()
    {
        m_index.clear();
        m_index.reserve(m_records.size());
        for (qsizetype position = 0; position < m_records.size(); ++position) {
            const auto id = m_records[position].id();
            if (!m_index.contains(id))
                m_index.insert(id, position);
        }
    }

    QList<R> m_records;
    QHash<QString, qsizetype> m_index;
    quint64 m_revision = 0;
};

} // namespace dravik
