// Reading JSON with its types checked, and writing it with its keys in order.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <concepts>
#include <initializer_list>
#include <optional>

namespace dravik {
namespace json {

// These fail with a FormatError.
QJsonValue parse(const QByteArray &bytes);
QJsonObject parseObject(const QByteArray &bytes);
QString requireText(const QJsonValue &value);
QJsonObject requireObject(const QJsonValue &value);
// An absent or null list is empty; anything else must be an array of objects.
QList<QJsonObject> requireObjects(const QJsonValue &value);

// These give nothing for a value of another type.
std::optional<QJsonObject> tryParseObject(const QByteArray &bytes);
std::optional<QString> text(const QJsonValue &value);
// Only a whole number.
std::optional<qint64> integer(const QJsonValue &value);
// Any number, without its fraction.
std::optional<qint64> truncated(const QJsonValue &value);

bool isNullish(const QJsonValue &value);

// Compact, with an object's keys sorted.
QByteArray write(const QJsonValue &value);
// How a value reads as text: a text as itself, anything else as its JSON; a missing value is "null".
QString textForm(const QJsonValue &value);

} // namespace json

class OrderedJson;

// One value of an OrderedJson, held as the text it will be written as.
class JsonText {
public:
    JsonText(std::nullptr_t);
    JsonText(const char *text);
    JsonText(const QString &text);
    JsonText(const QJsonValue &value);
    JsonText(const QJsonObject &object);
    JsonText(const QJsonArray &array);
    JsonText(const OrderedJson &object);

    template <class Number>
        requires std::is_arithmetic_v<Number>
    JsonText(Number number)
    {
        if constexpr (std::same_as<Number, bool>)
            m_bytes = number ? "true" : "false";
        else if constexpr (std::integral<Number>)
            m_bytes = QByteArray::number(qint64(number));
        else
            m_bytes = json::write(double(number));
    }

    // Null when there is no value.
    template <class T>
    JsonText(const std::optional<T> &value)
        : JsonText(value ? JsonText(*value) : JsonText(nullptr))
    {
    }

    template <class T>
    JsonText(const QList<T> &items)
    {
        QByteArrayList written;
        written.reserve(items.size());
        for (const T &item : items)
            written.append(JsonText(item).bytes());
        m_bytes = '[' + written.join(',') + ']';
    }

    // A record is written as it was received.
    template <class R>
        requires requires(const R &record) { QJsonObject(record.json()); }
    JsonText(const R &record)
        : JsonText(record.json())
    {
    }

    // Text that is JSON already, and must not change by a byte.
    static JsonText verbatim(QByteArray bytes);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// An object that the client composes: `OrderedJson{{"kind", "text"}, {"body", OrderedJson{{"text", text}}}}`.
class OrderedJson {
public:
    struct Field {
        QString key;
        JsonText value;
    };

    OrderedJson() = default;
    OrderedJson(std::initializer_list<Field> fields);
    explicit OrderedJson(const QJsonObject &object);

    // Appends the key, or replaces its value in place.
    OrderedJson &set(const QString &key, JsonText value);

    template <class T>
    OrderedJson &setIfPresent(const QString &key, const std::optional<T> &value)
    {
        return value ? set(key, *value) : *this;
    }

    QByteArray bytes() const;
    QString text() const { return QString::fromUtf8(bytes()); }
    QJsonObject toObject() const { return json::parseObject(bytes()); }

private:
    QList<Field> m_fields;
};

} // namespace dravik
