/*
 * Parses a version text into four numbers and compares them from the major number down to the
 * build. Both public functions rest on the same parse(); one throws on a bad text, the other
 * answers false.
 */
#include "core/update/app_version.h"

#include "base/errors.h"

#include <QRegularExpression>

#include <array>
#include <optional>

namespace dravik {
namespace {

using VersionParts = std::array<qint64, 4>;

// ASCII digits only: \d would also take other scripts' digits.
const QRegularExpression kVersionPattern(R"(\A([0-9]+)\.([0-9]+)\.([0-9]+)(?:\+([0-9]+))?\z)");

std::optional<VersionParts> parse(const QString &version)
{
    const QRegularExpressionMatch match = kVersionPattern.match(version);
    if (!match.hasMatch())
        return std::nullopt;
    VersionParts parts{};
    for (int index = 0; index < 4; ++index) {
        const QString part = match.captured(index + 1);
        // The first three groups need a digit, so only the build can be empty. It keeps its 0,
        // which makes "1.2.3" equal to "1.2.3+0".
        if (part.isEmpty())
            continue; // no build number
        bool valid = false;
        parts[index] = part.toLongLong(&valid);
        if (!valid)
            return std::nullopt; // beyond the signed 64-bit range
    }
    return parts;
}

VersionParts require(const QString &version)
{
    const auto parts = parse(version);
    if (!parts)
        throw FormatError("无效的应用版本");
    return *parts;
}

} // namespace

int compareAppVersions(const QString &left, const QString &right)
{
    // Both texts are checked before anything is compared, so a bad right side fails even when the
    // major numbers would differ.
    const VersionParts a = require(left);
    const VersionParts b = require(right);
    for (int index = 0; index < 4; ++index) {
        // Parts compare as numbers: 1.10.0 is higher than 1.9.0.
        if (a[index] != b[index])
            return a[index] < b[index] ? -1 : 1;
    }
    return 0;
}

bool isValidAppVersion(const QString &version)
{
    return parse(version).has_value();
}

} // namespace dravik
