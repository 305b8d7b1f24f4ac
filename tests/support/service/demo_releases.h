// The demo's release notes and its offered update: notes for the installed version, so that the summary shows once
// after the first sign-in, two older releases, and a newer desktop build to download.
#pragma once

#include "support/service/releases.h"

namespace dravik::standin {

void seedDemoReleases(Releases &releases);
// An empty ZIP archive: what the demo's update download fetches, verifies and opens.
QByteArray demoUpdateArchive();

} // namespace dravik::standin
