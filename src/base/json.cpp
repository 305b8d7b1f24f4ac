/*
 * Wraps Qt's JSON classes with type checks on reading and a chosen key order on writing. The
 * require functions throw through one shared helper, while their optional counterparts return
 * nothing. For writing, JsonText serializes a value the moment it is constructed, and OrderedJson
 * joins those ready bytes without parsing them again.
 */
#include "base/json.h"

#include "base/errors.h"

#include <QJsonDocument>

#include <cmath>

namespace dravik {
namespace {

// 2 to the power of 53; beyond it a double can no longer hold every whole number.
constexpr double kLargestExactInteger = 9007199254740992.0;

[[noreturn]] void refuseType()
{
    throw FormatError("数据的类型不符合预期");
}

} // namespace

QJsonValue json::parse(const QByteArray &bytes)
{
    const auto document = QJsonDocument::fromJson(bytes);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    // Qt reads only objects and arrays at the top level.
    const auto wrapped = QJsonDocument::fromJson('[' + bytes + ']').array();
    // Malformed or empty input leaves no element, and "1,2" leaves two, so both are refused; "12"
    // becomes [12] and passes.
    if (wrapped.size() != 1)
        throw FormatError("数据不是有效的 JSON");
    return wrapped.first();
}

QJsonObject json::parseObject(const QByteArray &bytes)
{
    return requireObject(parse(bytes));
}

QString json::requireText(const QJsonValue &value)
{
    if (!value.isString())
        refuseType();
    return value.toString();
}

QJsonObject json::requireObject(const QJsonValue &value)
{
    if (!value.isObject())
        refuseType();
    return value.toObject();
}

// One item that is not an object fails the whole list, so a caller never works with part of it.
QList<QJsonObject> json::requireObjects(const QJsonValue &value)
{
    if (isNullish(value))
        return {};
    if (!value.isArray())
        refuseType();
    const auto array = value.toArray();
    QList<QJsonObject> objects;
    objects.reserve(array.size());
    for (const auto &item : array)
        objects.append(requireObject(item));
    return objects;
}

std::optional<QJsonObject> json::tryParseObject(const QByteArray &bytes)
{
    const auto document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

std::optional<QString> json::text(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<qint64> json::integer(const QJsonValue &value)
{
    // toInteger() yields its argument for whatever is not a whole number.
    const qint64 number = value.toInteger(0);
    // Two different fallbacks expose a non-integer: 2.5 gives 0 and then 1, while a real 0 gives 0
    // both times.
    return number == value.toInteger(1) ? std::optional(number) : std::nullopt;
}

std::optional<qint64> json::truncated(const QJsonValue &value)
{
    // Whole numbers go first, since a detour through double would lose digits of large 64-bit
    // values.
    if (const auto whole = integer(value))
        return whole;
    // The bound also keeps the cast below within the range of qint64. The cast cuts toward zero:
    // 2.9 becomes 2 and -2.9 becomes -2.
    if (!value.isDouble() || std::abs(value.toDouble()) > kLargestExactInteger)
        return std::nullopt;
    return qint64(value.toDouble());
}

bool json::isNullish(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

QByteArray json::write(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an object or array at the top, so the value travels in an array
    // whose brackets are then cut off: [5] becomes 5.
    const auto wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.sliced(1, wrapped.size() - 2);
}

QString json::textForm(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(write(value));
}

JsonText::JsonText(std::nullptr_t)
    : m_bytes("null")
{
}

// The text becomes a quoted, escaped JSON string; ready-made JSON has to go through verbatim().
JsonText::JsonText(const char *text)
    : JsonText(QString::fromUtf8(text))
{
}

JsonText::JsonText(const QString &text)
    : JsonText(QJsonValue(text))
{
}

JsonText::JsonText(const QJsonValue &value)
    : m_bytes(json::write(value))
{
}

JsonText::JsonText(const QJsonObject &object)
    : JsonText(QJsonValue(object))
{
}

JsonText::JsonText(const QJsonArray &array)
    : JsonText(QJsonValue(array))
{
}

JsonText::JsonText(const OrderedJson &object)
    : m_bytes(object.bytes())
{
}

// Nothing here parses the bytes, so the caller answers for their being one complete JSON value.
JsonText JsonText::verbatim(QByteArray bytes)
{
    JsonText text(nullptr);
    text.m_bytes = std::move(bytes);
    return text;
}

// Fields are taken as listed without comparing keys, so the keys must be distinct.
OrderedJson::OrderedJson(std::initializer_list<Field> fields)
    : m_fields(fields)
{
}

OrderedJson::OrderedJson(const QJsonObject &object)
{
    for (auto field = object.begin(); field != object.end(); ++field)
        m_fields.append({field.key(), QJsonValue(field.value())});
}

OrderedJson &OrderedJson::set(const QString &key, JsonText value)
{
    // A linear search that keeps the position of an existing key, so replacing a value does not
    // reorder the output.
    const auto field = std::ranges::find(m_fields, key, &Field::key);
    if (field == m_fields.end())
        m_fields.append({key, std::move(value)});
    else
        field->value = std::move(value);
    return *this;
}

QByteArray OrderedJson::bytes() const
{
    QByteArrayList written;
    written.reserve(m_fields.size());
    for (const auto &[key, value] : m_fields)
        written.append(json::write(key) + ':' + value.bytes());
    return '{' + written.join(',') + '}';
}

} // namespace dravik
