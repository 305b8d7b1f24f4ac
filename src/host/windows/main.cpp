// The program dravik on Windows: one instance for each sign-in session, one main window holding the application's
// view, and the system's message loop.

#include "host/windows/command_line.h"
#include "host/windows/debug_console.h"
#include "host/windows/host_window.h"

#include <objbase.h>

namespace {

constexpr wchar_t kInstanceMutex[] = L"Local\\QuenlowVelmaroDesktop";
constexpr wchar_t kTitle[] = L"维岚";
constexpr POINT kOrigin{10, 10};
constexpr SIZE kSize{1280, 800};

// A later start only brings the first instance's window up; its arguments are not passed on.
void showFirstInstance()
{
    if (const HWND window = FindWindowW(dravik::host::kWindowClassName, kTitle)) {
        ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace dravik;

    const HANDLE instance = CreateMutexW(nullptr, TRUE, kInstanceMutex);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        showFirstInstance();
        if (instance)
            CloseHandle(instance);
        return 0;
    }

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        host::openDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::Project project;
    project.arguments = host::readCommandLineUtf8();
    auto window = std::make_unique<host::HostWindow>(project);
    if (!window->open(kTitle, kOrigin, kSize))
        return 1;
    window->setQuitOnDestroy(true);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    if (instance)
        CloseHandle(instance);
    window.reset();
    return 0;
}
