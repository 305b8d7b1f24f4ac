#include "core/api/api_path.h"

#include "base/errors.h"
#include "base/text.h"

namespace dravik {
namespace {

bool isDotSegment(QStringView segment)
{
    return segment == u"." || segment == u"..";
}

// Fixed segments come from the code, so anything but plain path words is a mistake there.
QByteArray checkedFixed(const char *fixed)
{
    QByteArray text(fixed);
    if (text.startsWith('/'))
        text.remove(0, 1);
    const QList<QByteArray> segments = text.split('/');
    for (const QByteArray &segment : segments) {
        const bool plain = std::all_of(segment.cbegin(), segment.cend(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                   c == '.';
        });
        if (segment.isEmpty() || !plain || isDotSegment(QString::fromLatin1(segment)))
            throw ArgumentError(QString("不是有效的请求路径：%1").arg(QString::fromUtf8(fixed)));
    }
    return '/' + text;
}

} // namespace

ApiPath::ApiPath(const char *fixed)
    : m_encoded(checkedFixed(fixed))
{
}

ApiPath ApiPath::operator/(const char *fixed) const
{
    ApiPath path;
    path.m_encoded = m_encoded + checkedFixed(fixed);
    return path;
}

ApiPath ApiPath::operator/(const QString &id) const
{
    if (id.isEmpty() || isDotSegment(id))
        throw ArgumentError("标识不能为空，也不能是“.”或“..”");
    ApiPath path;
    path.m_encoded = m_encoded + '/' + encodeUriComponent(id);
    return path;
}

QByteArray encodeQuery(const ApiQuery &query)
{
    QByteArrayList pairs;
    pairs.reserve(query.size());
    for (const auto &[key, value] : query)
        pairs.append(encodeFormComponent(key) + '=' + encodeFormComponent(value));
    return pairs.join('&');
}

} // namespace dravik
