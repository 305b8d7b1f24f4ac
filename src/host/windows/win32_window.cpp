/*
 * Connects a native window to its C++ object. open() passes the object to CreateWindowExW,
 * windowProcedure() stores it with the window at WM_NCCREATE, and later messages go to the virtual
 * handleMessage(). Destruction can start from the object or from the system; both ways meet in
 * destroyNativeWindow(), which runs the onWindowDestroyed() hook. A count of live objects, shared
 * by all of them, decides when the window class is unregistered.
 */
#include "host/windows/win32_window.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

namespace dravik::host {
namespace {

// Shared by all window objects, and used from the main thread only.
int liveWindowCount = 0;
// Cleared when the class is unregistered, so that a later open() registers it again.
bool windowClassRegistered = false;

constexpr double kStandardDpi = 96.0;
// Older headers lack the attribute's name.
constexpr DWORD kUseImmersiveDarkMode = 20;

void registerWindowClass()
{
    if (windowClassRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    // Should it fail, creating the window fails, and that is reported.
    RegisterClassW(&windowClass);
    windowClassRegistered = true;
}

double monitorScale(POINT origin)
{
    UINT dpiX = 0;
    UINT dpiY = 0;
    const HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return 1.0;
    // At 144 DPI the scale is 144 / 96 = 1.5, which makes a window of 1280 x 800 logical pixels
    // 1920 x 1200.
    return dpiX / kStandardDpi;
}

// Present from Windows 10 on; looked up at run time so the program still starts without it.
void enableNonClientDpiScaling(HWND window)
{
    const HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using Function = BOOL(WINAPI *)(HWND);
    if (const auto function =
            reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        function(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    ++liveWindowCount;
}

Win32Window::~Win32Window()
{
    // Counted down first, so that the last object finds 0 and unregisters the class. By now
    // virtual calls reach only this class's hooks, which is why a derived class with its own
    // onWindowDestroyed() must destroy the window in its own destructor.
    --liveWindowCount;
    destroyNativeWindow();
}

bool Win32Window::open(const wchar_t *title, POINT origin, SIZE size)
{
    // A second open() replaces the window; this object is still counted, so the class stays
    // registered.
    destroyNativeWindow();
    registerWindowClass();

    const double scale = monitorScale(origin);
    const auto scaled = [scale](LONG value) { return static_cast<int>(value * scale); };
    const HWND window =
        CreateWindowExW(0, kWindowClassName, title, WS_OVERLAPPEDWINDOW, scaled(origin.x), scaled(origin.y),
                        scaled(size.cx), scaled(size.cy), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyTitleBarTheme(window);
    return onWindowCreated();
}

bool Win32Window::showNormal()
{
    return ShowWindow(m_window, SW_SHOWNORMAL) != 0;
}

void Win32Window::destroyNativeWindow()
{
    onWindowDestroyed();
    if (m_window) {
        // Cleared first: DestroyWindow sends WM_DESTROY before it returns, and the handler calls
        // this method again, which must not destroy the window twice. onWindowDestroyed() runs
        // both times, so an override has to bear repeated calls.
        const HWND window = m_window;
        m_window = nullptr;
        DestroyWindow(window);
    }
    if (liveWindowCount == 0) {
        UnregisterClassW(kWindowClassName, nullptr);
        windowClassRegistered = false;
    }
}

void Win32Window::attachContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT area = clientArea();
    MoveWindow(content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::clientArea() const
{
    RECT area{};
    GetClientRect(m_window, &area);
    return area;
}

LRESULT CALLBACK Win32Window::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lParam);
        auto *self = static_cast<Win32Window *>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set before CreateWindowExW returns, so handle() already works for the messages sent
        // during creation.
        self->m_window = window;
    } else if (auto *self = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->handleMessage(window, message, wParam, lParam);
    }
    // WM_NCCREATE ends here too, as creation goes on only when it returns TRUE. Messages that
    // arrive before it have no object yet.
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // The native window is going already; nothing is left for DestroyWindow.
        m_window = nullptr;
        destroyNativeWindow();
        if (m_quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content) {
            const RECT area = clientArea();
            MoveWindow(m_content, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    default:
        // m_window is already null for messages after WM_DESTROY, such as WM_NCDESTROY, so the
        // handle passed in serves then.
        return DefWindowProcW(m_window ? m_window : window, message, wParam, lParam);
    }
}

void applyTitleBarTheme(HWND window)
{
    // A stored value of 0 makes the title bar dark; when the value can't be read, the title bar is
    // left as it is.
    DWORD lightTheme = 1;
    DWORD size = sizeof(lightTheme);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size) != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace dravik::host
