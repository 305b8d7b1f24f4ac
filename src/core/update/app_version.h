// Application version texts, "major.minor.patch" with an optional "+build", as release notes and the update check
// compare them.
#pragma once

#include <QString>

namespace dravik {

// Negative, zero or positive as `left` is lower than, equal to or higher than `right`; a missing build number
// counts as 0. Fails with a FormatError when either text is no valid version.
int compareAppVersions(const QString &left, const QString &right);
bool isValidAppVersion(const QString &version);

} // namespace dravik
