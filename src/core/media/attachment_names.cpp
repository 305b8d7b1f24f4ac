/*
 * Replaces refused characters one by one, then puts "_" before a result that is still special as a
 * whole.
 */
#include "core/media/attachment_names.h"

#include <QRegularExpression>

namespace dravik {

QString safeAttachmentName(const QString &text)
{
    static const QStringView refused = u"\\/:*?\"<>|";
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7F;
        safe.append(control || refused.contains(c) ? QChar(u'_') : c);
    }
    if (safe.isEmpty() || safe == "." || safe == "..")
        return "_" + safe;
    // The whole name or the part before its first dot must match: "nul.txt" becomes "_nul.txt",
    // while "console" stays unchanged.
    static const QRegularExpression device("\\A(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?\\z",
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(safe).hasMatch())
        return "_" + safe;
    return safe;
}

} // namespace dravik
