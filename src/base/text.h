// Lengths and cuts of text in the unit that is meant, and strict encodings.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace dravik {

qsizetype utf8Length(QStringView text);
qsizetype graphemeCount(const QString &text);
// The first user-perceived characters; never splits one.
QString firstGraphemes(const QString &text, qsizetype count);

// For one segment of a URL's path: letters, digits and -_.!~*'() stay as they are.
QByteArray encodeUriComponent(const QString &text);
// For a key or value of a query, as a form submission writes it.
QByteArray encodeFormComponent(const QString &text);

// Base64url without the trailing "=".
QString base64Url(const QByteArray &bytes);
// Nothing unless the text is exactly the padded standard Base64 of some bytes.
std::optional<QByteArray> decodeBase64(const QString &text);

} // namespace dravik
