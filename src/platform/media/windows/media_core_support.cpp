#include "platform/media/media_core_support.h"

#include "base/errors.h"

#include <QDir>

#include <windows.h>

namespace dravik {

namespace {

constexpr auto kRandomSource = "bcryptprimitives.dll";

} // namespace

void loadMediaCoreSupport(const QString &folder)
{
    // The core imports its random numbers from this system library. Where the system has none (Wine 8), ours is
    // loaded first under the same name, so that the core binds to it; the system's own always comes first.
    if (LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    const auto path = QDir::toNativeSeparators(QDir(folder).filePath(kRandomSource));
    if (!LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
        throw StateError(QString("媒体组件无法加载：%1 (%2)").arg(path).arg(GetLastError()));
}

} // namespace dravik
