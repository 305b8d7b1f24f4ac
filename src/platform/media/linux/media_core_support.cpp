#include "platform/media/media_core_support.h"

#include "base/errors.h"

#include <QDir>
#include <QLibrary>

namespace dravik {

namespace {

constexpr auto kNodeImports = "liblivekit_napi.so";

} // namespace

void loadMediaCoreSupport(const QString &folder)
{
    // The core was built as a Node add-on and resolves Node's functions when it is loaded, though it never calls
    // them: they must be visible to it before it comes. A QLibrary that is destroyed leaves its library loaded.
    QLibrary library(QDir(folder).filePath(kNodeImports));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::ExportExternalSymbolsHint);
    if (!library.load())
        throw StateError("媒体组件无法加载：" + library.errorString());
}

} // namespace dravik
