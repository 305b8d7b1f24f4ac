/*
 * Reads single keys of the stored JSON object and converts them on each call, caching nothing. The
 * plain readers rest on the optional ones or on Qt's defaults, and only the required readers turn
 * an absent result into an exception.
 */
#include "base/record.h"

#include "base/errors.h"
#include "base/time.h"

namespace dravik {

Record::Record(QJsonObject json)
    : m_json(std::move(json))
{
}

bool Record::has(const char *key) const
{
    return !json::isNullish(value(key));
}

QString Record::text(const char *key) const
{
    return value(key).toString();
}

std::optional<QString> Record::optionalText(const char *key) const
{
    return json::text(value(key));
}

qint64 Record::integer(const char *key) const
{
    return optionalInteger(key).value_or(0);
}

std::optional<qint64> Record::optionalInteger(const char *key) const
{
    // A fraction is dropped rather than refused, so 2.9 reads as 2; a number in quotes reads as
    // nothing.
    return json::truncated(value(key));
}

QString Record::requiredText(const char *key) const
{
    const auto found = optionalText(key);
    // An empty string passes, as only a missing key or another type counts as absent.
    if (!found)
        throw FormatError(QString("记录缺少 ") + key);
    return *found;
}

qint64 Record::requiredInteger(const char *key) const
{
    const auto found = optionalInteger(key);
    if (!found)
        throw FormatError(QString("记录缺少 ") + key);
    return *found;
}

bool Record::flag(const char *key) const
{
    return value(key).toBool();
}

std::optional<QDateTime> Record::time(const char *key) const
{
    return parseTime(text(key));
}

QStringList Record::texts(const char *key) const
{
    QStringList found;
    const auto items = value(key).toArray();
    for (const auto &item : items) {
        // Items of other types are skipped, so positions may differ from those in the array.
        if (item.isString())
            found.append(item.toString());
    }
    return found;
}

QJsonObject Record::with(const char *key, const QJsonValue &value) const
{
    // Inserting detaches the copy, so this record keeps its content. An undefined value removes
    // the key.
    auto changed = m_json;
    changed.insert(QLatin1StringView(key), value);
    return changed;
}

} // namespace dravik
