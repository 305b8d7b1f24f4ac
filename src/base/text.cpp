/*
 * Measures, cuts and encodes text with Qt's Unicode and percent-encoding tools, without keeping
 * state.
 */
#include "base/text.h"

#include <QTextBoundaryFinder>

namespace dravik {

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder returns -1 past the end, so empty text counts as 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString firstGraphemes(const QString &text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype taken = 0; taken < count; ++taken) {
        // Text with fewer graphemes than asked for is returned whole.
        if (finder.toNextBoundary() < 0)
            return text;
    }
    return text.left(finder.position());
}

QByteArray encodeUriComponent(const QString &text)
{
    return text.toUtf8().toPercentEncoding("!*'()");
}

QByteArray encodeFormComponent(const QString &text)
{
    // Spaces are spared first and then become "+". A literal plus is already %2B by then, so "a
    // b+c" gives a+b%2Bc.
    return text.toUtf8().toPercentEncoding(" ").replace(' ', '+');
}

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> decodeBase64(const QString &text)
{
    const auto encoded = text.toUtf8();
    const auto bytes = QByteArray::fromBase64(encoded);
    // fromBase64() skips invalid characters, so encoding again is the strict check: "QQ" decodes
    // but comes back as "QQ==" and is refused.
    return bytes.toBase64() == encoded ? std::optional(bytes) : std::nullopt;
}

} // namespace dravik
