// The block of a release's changes and usage notes, as the installed-release summary and the release notes page show
// it.
#pragma once

class QWidget;

namespace dravik {

struct ReleaseNote;

QWidget *releaseDetails(const ReleaseNote &note);

} // namespace dravik
