#include "platform/media/media_plugin_library.h"

#include <QDir>
#include <QFile>
#include <QLibrary>

namespace dravik {

namespace {

constexpr auto kPluginName = "media_plugin.so";

} // namespace

const DravikMediaPlugin *loadMediaPlugin(const QString &folder)
{
    // The library stays loaded for the rest of the process, as QLibrary keeps it unless unloaded.
    QLibrary library(QDir(folder).filePath(kPluginName));
    const auto entry = reinterpret_cast<DravikMediaPluginEntry>(library.resolve("dravikMediaPlugin"));
    return entry ? entry() : nullptr;
}

QByteArray pluginFileName(const QString &path)
{
#ifdef _WIN32
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

} // namespace dravik
