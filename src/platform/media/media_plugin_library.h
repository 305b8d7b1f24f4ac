// Loads the media plugin from the folder beside the application library, at its first use.
#pragma once

#include "platform/media/media_plugin/media_plugin.h"

#include <QString>

namespace dravik {

// The plugin in the folder, or null when it is missing or refused.
const DravikMediaPlugin *loadMediaPlugin(const QString &folder);

} // namespace dravik
