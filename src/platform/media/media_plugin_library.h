// Loads the media plugin from the folder beside the application library, at its first use.
#pragma once

#include "platform/media/media_plugin/media_plugin.h"

#include <QByteArray>
#include <QString>

namespace dravik {

// The plugin in the folder, or null when it is missing or refused.
const DravikMediaPlugin *loadMediaPlugin(const QString &folder);

// A file's name as the plugin's codecs open it: UTF-8 on Windows, whatever the system's code page, and the file
// system's encoding elsewhere.
QByteArray pluginFileName(const QString &path);

} // namespace dravik
