#include "core/agents/authorization_fields.h"

#include "base/digest.h"
#include "base/json.h"

#include <QJsonObject>

namespace dravik {

namespace {

// The operation's keys, in the order in which they are digested.
const char *const kOperationKeys[] = {"adapter", "action", "resource", "resource_version", "constraints_digest",
                                      "display"};

} // namespace

QString authorizationText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (json::isNullish(value))
        return "null";
    if (const auto whole = json::integer(value))
        return QString::number(*whole);
    // Fractions, lists and objects never occur in signed or digested fields; they are written as compact JSON.
    return QString::fromUtf8(json::write(value));
}

QByteArray authorizationFields(const QStringList &texts)
{
    QByteArray encoded;
    for (const QString &text : texts) {
        const QByteArray utf8 = text.toUtf8();
        encoded += QByteArray::number(utf8.size());
        encoded += ':';
        encoded += utf8;
    }
    return encoded;
}

QString authorizationHash(const QByteArray &bytes)
{
    return sha256Hex(bytes);
}

QString operationDigest(const QJsonObject &operation)
{
    QStringList texts;
    for (const char *key : kOperationKeys)
        texts.append(authorizationText(operation.value(QLatin1StringView(key))));
    return authorizationHash(authorizationFields(texts));
}

} // namespace dravik
