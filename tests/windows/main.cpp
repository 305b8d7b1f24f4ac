#include "windows_test.h"

#include "host/windows/command_line.h"
#include "host/windows/host_window.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <windows.h>

#include <shellapi.h>

namespace dravik::test {

std::vector<TestFactory> &windowsTests()
{
    static std::vector<TestFactory> tests;
    return tests;
}

bool pumpUntil(const std::function<bool()> &condition)
{
    constexpr auto kPatience = std::chrono::seconds(20);
    constexpr DWORD kPause = 5;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(kPause);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    pumpUntil([end] { return std::chrono::steady_clock::now() > end; });
}

} // namespace dravik::test

namespace {

constexpr UINT kShellAnswerTime = 10000; // milliseconds

// Plays a restarted shell to the program's window, found as a second start finds it: its tray icon is lost and
// "TaskbarCreated" goes out to every window. Ends with 0 once the icon is back.
int restartShell()
{
    const HWND window = FindWindowW(dravik::host::kWindowClassName, L"维岚");
    if (!window)
        return 2;
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = dravik::host::kTrayIconId;
    // The icon is there, and then it is gone.
    if (!Shell_NotifyIconW(NIM_DELETE, &icon) || Shell_NotifyIconW(NIM_MODIFY, &icon))
        return 3;
    SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG,
                        kShellAnswerTime, nullptr);
    return Shell_NotifyIconW(NIM_MODIFY, &icon) ? 0 : 4;
}

} // namespace

// Under Wine the test library's own output goes to a console of its own that nobody sees, so each class writes to
// a file, which is then copied to the standard output.
int main(int argc, char **argv)
{
    // What the program hands the application: its arguments as the system gives them, read back as UTF-8.
    if (argc > 1 && std::strcmp(argv[1], "--print-arguments") == 0) {
        for (const auto &argument : dravik::host::readCommandLineUtf8())
            std::printf("[%s]\n", argument.c_str());
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--restart-shell") == 0)
        return restartShell();
    const QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QTemporaryDir logs;
    int failed = 0;
    for (const auto &make : dravik::test::windowsTests()) {
        const auto test = make();
        const auto log = logs.filePath(test->metaObject()->className() + QString(".txt"));
        QStringList arguments;
        for (int index = 0; index < argc; ++index)
            arguments << QString::fromLocal8Bit(argv[index]);
        arguments << "-o" << log + ",txt";
        failed += QTest::qExec(test.get(), arguments);
        QFile output(log);
        if (output.open(QIODevice::ReadOnly))
            std::fwrite(output.readAll().constData(), 1, size_t(output.size()), stdout);
        std::fflush(stdout);
    }
    return failed == 0 ? 0 : 1;
}
