// The base of every read-only, typed view of a JSON object. The whole object is kept, so unknown keys survive.
// Reading never fails, but for the required keys: a key that is missing or of another type reads as empty, zero or
// nothing.
#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QStringList>

namespace dravik {

class Record {
public:
    Record() = default;
    explicit Record(QJsonObject json);

    const QJsonObject &json() const { return m_json; }
    bool isEmpty() const { return m_json.isEmpty(); }

    friend bool operator==(const Record &, const Record &) = default;

protected:
    QJsonValue value(const char *key) const { return m_json.value(QLatin1StringView(key)); }
    // Present and not null.
    bool has(const char *key) const;
    QString text(const char *key) const;
    std::optional<QString> optionalText(const char *key) const;
    qint64 integer(const char *key) const;
    std::optional<qint64> optionalInteger(const char *key) const;
    // For the keys a record cannot do without: a missing one throws a FormatError that names it.
    QString requiredText(const char *key) const;
    qint64 requiredInteger(const char *key) const;
    // Only the JSON value true is true.
    bool flag(const char *key) const;
    std::optional<QDateTime> time(const char *key) const;
    QStringList texts(const char *key) const;

    template <class R>
    R record(const char *key) const
    {
        return R(value(key).toObject());
    }

    template <class R>
    std::optional<R> optionalRecord(const char *key) const
    {
        const auto found = value(key);
        return found.isObject() ? std::optional(R(found.toObject())) : std::nullopt;
    }

    template <class R>
    QList<R> records(const char *key) const
    {
        QList<R> found;
        const auto items = value(key).toArray();
        for (const auto &item : items) {
            if (item.isObject())
                found.append(R(item.toObject()));
        }
        return found;
    }

    // The object with one key changed, for a record that makes a changed copy of itself.
    QJsonObject with(const char *key, const QJsonValue &value) const;

private:
    QJsonObject m_json;
};

template <class R>
QList<R> toRecords(const QList<QJsonObject> &objects)
{
    QList<R> records;
    records.reserve(objects.size());
    for (const auto &object : objects)
        records.append(R(object));
    return records;
}

} // namespace dravik
