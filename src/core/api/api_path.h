// A request path built from segments. Fixed segments are written in the code; every id is percent-encoded as one
// segment of its own, and "", "." and ".." are refused, so no id can change where a request goes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace dravik {

class ApiPath {
public:
    // One or more fixed segments, such as "me/avatar"; a leading "/" may be left out.
    explicit ApiPath(const char *fixed);

    // Appends fixed segments written in the code.
    ApiPath operator/(const char *fixed) const;
    // Appends one id as a single segment. Fails with an ArgumentError for "", "." and "..".
    ApiPath operator/(const QString &id) const;

    // Percent-encoded, with a leading "/": "/conversations/a%2Fb/messages".
    const QByteArray &encoded() const { return m_encoded; }

    friend bool operator==(const ApiPath &, const ApiPath &) = default;

private:
    ApiPath() = default;

    QByteArray m_encoded;
};

// The parameters of a request's query, in the order in which they are sent.
using ApiQuery = QList<std::pair<QString, QString>>;

// "a=1&b=x+y": encoded as a form submission writes it, a space as "+".
QByteArray encodeQuery(const ApiQuery &query);

} // namespace dravik
