/*
 * Turns window messages into engine, tray and closing actions. Creating the native window starts
 * the engine, embeds its view and builds the close exchange; the window is shown at the engine's
 * next frame. Closing goes to the exchange, which acts through destroyWindow(), hideToTray() and
 * ask(); the first and the last only post a message, so their work is done in a later turn of the
 * message loop. m_trayIconShown ties the tray methods to the message handler.
 */
#include "host/windows/host_window.h"

#include "host/windows/command_line.h"

#include <shellapi.h>

#include <utility>

namespace dravik::host {
namespace {

// TrackPopupMenu returns 0 when nothing is chosen, so the commands start at 1.
enum TrayCommand : UINT_PTR { OpenCommand = 1, QuitCommand = 2 };

} // namespace

HostWindow::HostWindow(engine::Project project)
    : m_project(std::move(project))
{
}

HostWindow::~HostWindow()
{
    // The native window goes while this object is whole, so its hooks still run.
    destroyNativeWindow();
}

bool HostWindow::onWindowCreated()
{
    if (!Win32Window::onWindowCreated())
        return false;
    // Qt reads its arguments from the system; these are for its constructor only.
    static int argc = 1;
    // Static, as argc is: Qt's application object keeps referring to both for as long as it lives.
    static char name[] = "dravik";
    static char *argv[] = {name, nullptr};
    m_engine = engine::Engine::start(argc, argv, m_project);
    if (!m_engine)
        return false;
    const RECT area = clientArea();
    const auto view = m_engine->embedView(area.right - area.left, area.bottom - area.top);
    if (!view)
        return false;
    attachContent(reinterpret_cast<HWND>(view));
    m_taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
    m_exchange = std::make_unique<CloseExchange>(m_engine->messenger(), static_cast<CloseExchange::Window &>(*this));
    m_engine->onNextFrame([this] { showNormal(); });
    reportLifecycle();
    return true;
}

void HostWindow::onWindowDestroyed()
{
    removeTrayIcon();
    // The exchange was built on the engine's messenger, so it goes first. This hook can run more
    // than once for one window, and then finds everything already released.
    m_exchange.reset();
    m_engine.reset();
}

LRESULT HostWindow::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Returning 0 keeps DefWindowProc from destroying the window; before the exchange exists, a
    // close does nothing.
    case WM_CLOSE:
        if (m_exchange)
            m_exchange->close();
        return 0;
    case kQuitMessage:
        DestroyWindow(window);
        return 0;
    case kAskMessage:
        askNow();
        return 0;
    case WM_SHOWWINDOW:
        // Whoever shows the window, such as a second start of the program calling ShowWindow from
        // its own process, the icon goes away with it.
        if (wParam && m_trayIconShown)
            removeTrayIcon();
        break;
    case WM_DESTROY:
        // The icon is removed by window handle, so this must come before the base handler clears
        // m_window.
        removeTrayIcon();
        break;
    case kTrayCallbackMessage:
        switch (LOWORD(lParam)) {
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            restoreFromTray();
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
            showTrayMenu();
            break;
        default:
            break;
        }
        return 0;
    case WM_ACTIVATE:
        m_active = LOWORD(wParam) != WA_INACTIVE;
        [[fallthrough]];
    case WM_WINDOWPOSCHANGED: {
        // After the base, so that the window is already as it will be seen: WM_SHOWWINDOW would come before.
        const LRESULT result = Win32Window::handleMessage(window, message, wParam, lParam);
        reportLifecycle();
        return result;
    }
    case WM_FONTCHANGE:
        if (m_engine)
            m_engine->reloadFonts();
        break;
    default:
        // The shell was restarted: the tray icon has to be added again, or the window comes back.
        if (message == m_taskbarCreatedMessage && m_taskbarCreatedMessage != 0 && m_trayIconShown) {
            // Cleared first, or addTrayIcon() would return at once, taking the lost icon for
            // present.
            m_trayIconShown = false;
            if (!addTrayIcon())
                restoreFromTray();
            return 0;
        }
        break;
    }
    return Win32Window::handleMessage(window, message, wParam, lParam);
}

void HostWindow::reportLifecycle()
{
    if (!m_engine)
        return;
    const HWND window = handle();
    auto state = engine::LifecycleState::Inactive;
    // A minimized window counts as hidden even while m_active is set; a visible one that isn't
    // active is reported as inactive.
    if (!window || !IsWindowVisible(window) || IsIconic(window))
        state = engine::LifecycleState::Hidden;
    else if (m_active)
        state = engine::LifecycleState::Resumed;
    m_engine->hostWindowChanged(state);
}

bool HostWindow::addTrayIcon()
{
    if (m_trayIconShown)
        return true;
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = handle();
    icon.uID = kTrayIconId;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kTrayCallbackMessage;
    icon.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kAppIconResource));
    wcscpy_s(icon.szTip, utf8ToWide(kAppName).c_str());
    m_trayIconShown = Shell_NotifyIconW(NIM_ADD, &icon) == TRUE;
    return m_trayIconShown;
}

void HostWindow::removeTrayIcon()
{
    if (!m_trayIconShown)
        return;
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = handle();
    icon.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &icon);
    m_trayIconShown = false;
}

void HostWindow::restoreFromTray()
{
    removeTrayIcon();
    ShowWindow(handle(), SW_RESTORE);
    SetForegroundWindow(handle());
}

void HostWindow::showTrayMenu()
{
    const HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenuW(menu, MF_STRING, OpenCommand, L"打开维岚");
    AppendMenuW(menu, MF_STRING, QuitCommand, L"退出");
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(handle());
    // Returns the chosen command's number instead of sending WM_COMMAND. The menu runs a message
    // loop of its own, so m_exchange is tested only after it.
    const auto command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, 0, handle(), nullptr);
    DestroyMenu(menu);
    if (command == OpenCommand)
        restoreFromTray();
    else if (command == QuitCommand && m_exchange)
        m_exchange->quitFromTray();
}

void HostWindow::destroyWindow()
{
    // Through the system's loop: the window takes the engine with it, which must not happen inside Qt's own calls.
    PostMessageW(handle(), kQuitMessage, 0, 0);
}

bool HostWindow::hideToTray()
{
    // Without an icon the user could not bring the window back from the tray, so it stays visible
    // and the caller gets false.
    if (!addTrayIcon())
        return false;
    ShowWindow(handle(), SW_HIDE);
    return true;
}

void HostWindow::ask(const std::string &title, const std::string &question, std::function<void(bool yes)> answer)
{
    m_questionTitle = utf8ToWide(title);
    m_question = utf8ToWide(question);
    m_answer = std::move(answer);
    PostMessageW(handle(), kAskMessage, 0, 0);
}

void HostWindow::askNow()
{
    // Taken out before the box opens, as MessageBoxW runs a message loop. Two questions asked
    // before this runs leave two messages but one answer: the first message asks the newer
    // question, the second finds nothing.
    auto answer = std::exchange(m_answer, {});
    if (!answer)
        return;
    const int choice =
        MessageBoxW(handle(), m_question.c_str(), m_questionTitle.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    answer(choice == IDYES);
}

} // namespace dravik::host
