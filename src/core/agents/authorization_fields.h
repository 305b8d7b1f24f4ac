// The length-prefixed field encoding and its digest, which the client, the service and agent hosts compute alike:
// each text is written as the count of its UTF-8 bytes, a colon and the text, so that no two lists encode alike.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

namespace dravik {

// A value as it enters the encoding: a text unchanged, an integer in decimal, true and false as words, and a
// missing or null value as "null".
QString authorizationText(const QJsonValue &value);

QByteArray authorizationFields(const QStringList &texts);

// SHA-256 as 64 lower-case hex characters.
QString authorizationHash(const QByteArray &bytes);

// The digest of an authorization request's "operation" object.
QString operationDigest(const QJsonObject &operation);

} // namespace dravik
