#include "platform/media/cameras.h"

#include <QFileInfo>

#include <windows.h>

namespace dravik {

QString applicationLibraryFolder()
{
    // This code is linked into the application library, so the module that holds it is that one.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&applicationLibraryFolder), &module))
        return {};
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(module, path, DWORD(std::size(path)));
    if (length == 0 || length == std::size(path))
        return {};
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
}

} // namespace dravik
