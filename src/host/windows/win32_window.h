// The base of the program's top-level window: it registers the window class once, creates an overlapped window
// scaled to its monitor's DPI and hidden until shown, follows the user's light or dark title bar, keeps one child
// window filling its client area and hands every message to a virtual handler.
#pragma once

#include <windows.h>

namespace dravik::host {

inline constexpr wchar_t kWindowClassName[] = L"DESKTOP_RUNNER_WIN32_WINDOW";
inline constexpr int kAppIconResource = 101;

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size are in logical pixels. True when the window exists and onWindowCreated() succeeded.
    bool open(const wchar_t *title, POINT origin, SIZE size);
    // True when the window was visible before.
    bool showNormal();
    void destroyNativeWindow();
    void attachContent(HWND content);
    HWND handle() const { return m_window; }
    RECT clientArea() const;
    // When set, destroying the window ends the message loop.
    void setQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool onWindowCreated() { return true; }
    virtual void onWindowDestroyed() {}

private:
    bool m_quitOnDestroy = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};

// Gives the title bar the dark look when the user's applications use the dark theme.
void applyTitleBarTheme(HWND window);

} // namespace dravik::host
