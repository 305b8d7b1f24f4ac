// The Windows program's window, its close exchange and tray, and the host's utilities, under Wine.

#include "host/windows/command_line.h"
#include "host/windows/host_window.h"

#include <shellapi.h>

#include "base/clock.h"
#include "windows_test.h"

#include <QTest>

#include <map>

using namespace dravik;
using namespace dravik::host;
using dravik::test::pumpFor;
using dravik::test::pumpUntil;

// Exercises the Windows host with real Win32 windows and with a test application library loaded
// into the same process. Input goes in as window messages or as method calls on the window
// channel, and results are read from the window, its tray icon and the application's own counters.
// Replies and posted messages arrive only while the message loop runs, so the tests pump between
// steps. The close tests replace the clock to run through the wait for "ready", and answer the
// message box from a timer. The class registers itself with the runner at the end.
Q_DECLARE_METATYPE(std::wstring)

namespace {

// Holds time still but for advance(), so the close exchange's wait can be run through.
class StillClock : public Clock {
public:
    // The replacement holds for the whole process while this object lives. The tests declare it
    // before the window, so that the window is destroyed first and never outlives the clock it
    // uses.
    StillClock() { Clock::replace(this); }
    ~StillClock() override { Clock::replace(nullptr); }

    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_elapsed.count(), Qt::UTC); }
    Duration uptime() const override { return m_elapsed; }
    std::unique_ptr<Alarm> setAlarm(Duration after, std::function<void()> ring) override
    {
        // Ids only count up and are not reused, so a handle whose alarm has already rung cannot
        // remove a later one.
        const int id = ++m_alarmsSet;
        m_alarms[id] = {m_elapsed + after, std::move(ring)};
        return std::make_unique<StillAlarm>(m_alarms, id);
    }

    // Time jumps in one step, then the due alarms ring in the order they were set, not by due
    // time. One that falls exactly on the new time rings: after 9.999 s and then 1 ms, a 10 s
    // alarm is due.
    void advance(Duration duration)
    {
        m_elapsed += duration;
        for (auto due = m_alarms.begin(); due != m_alarms.end();) {
            if (due->second.first > m_elapsed) {
                ++due;
                continue;
            }
            // The callback is moved out and its entry erased before it runs, because ringing may
            // set or drop alarms. The iterator may not survive that, so the scan starts again from
            // the beginning.
            auto ring = std::move(due->second.second);
            due = m_alarms.erase(due);
            ring();
            due = m_alarms.begin();
        }
    }

private:
    using Alarms = std::map<int, std::pair<Duration, std::function<void()>>>;
    // Owning this handle keeps the alarm set, and destroying it cancels the alarm. After the alarm
    // has rung the erase finds nothing and does no harm. It refers to the clock's map, so it must
    // go before the clock does.
    class StillAlarm : public Alarm {
    public:
        StillAlarm(Alarms &alarms, int id)
            : m_alarms(alarms)
            , m_id(id)
        {
        }
        ~StillAlarm() override { m_alarms.erase(m_id); }

    private:
        Alarms &m_alarms;
        int m_id;
    };

    Duration m_elapsed{};
    int m_alarmsSet = 0;
    Alarms m_alarms;
};

// The test application's end of the window channel.
struct Application {
    Application()
    {
        // GetModuleHandleW finds only a library that is already loaded, so this is constructed
        // after the window has been opened. The messenger is fetched once here, while the other
        // two functions are kept and asked anew for each check.
        const HMODULE library = GetModuleHandleW(L"app.so");
        messenger = reinterpret_cast<engine::Messenger *(*)()>(
            reinterpret_cast<void *>(GetProcAddress(library, "testMessenger")))();
        closeRequests =
            reinterpret_cast<int (*)()>(reinterpret_cast<void *>(GetProcAddress(library, "testCloseRequests")));
        lifecycleReports = reinterpret_cast<const char *(*)()>(
            reinterpret_cast<void *>(GetProcAddress(library, "testLifecycleReports")));
    }

    // The last lifecycle state the application was told: r resumed, i inactive, h hidden.
    char lifecycle() const
    {
        const std::string reports = lifecycleReports();
        return reports.empty() ? '-' : reports.back();
    }

    // The reply, once it has come.
    std::optional<engine::MethodResult> call(const std::string &method)
    {
        std::optional<engine::MethodResult> result;
        messenger->invoke(kWindowChannel, method, {}, [&result](engine::MethodResult reply) { result = reply; });
        // The callback writes to a local variable, so the call pumps here until the reply is in.
        // pumpUntil() gives up after twenty seconds, and the result is then empty.
        pumpUntil([&result] { return result.has_value(); });
        return result;
    }

    engine::Messenger *messenger = nullptr;
    int (*closeRequests)() = nullptr;
    const char *(*lifecycleReports)() = nullptr;
};

// Answers the close question from inside its own loop, once it shows.
struct QuestionAnswerer {
    explicit QuestionAnswerer(int button)
    {
        s_button = button;
        s_asked = 0;
        // A timer without a window is dispatched by whichever loop runs on this thread, the
        // message box's own included, while the test itself is blocked. The callback is handed no
        // pointer to this object, so the answer and the count are static and only one answerer may
        // live at a time.
        m_timer = SetTimer(nullptr, 0, 50, &QuestionAnswerer::look);
    }
    ~QuestionAnswerer() { KillTimer(nullptr, m_timer); }

    static void CALLBACK look(HWND, UINT, UINT_PTR, DWORD)
    {
        // #32770 is the system's window class for dialogs. The main window bears the same title,
        // so the class is what tells them apart.
        if (const HWND box = FindWindowW(L"#32770", L"维岚")) {
            ++s_asked;
            // Posted, not sent, so the timer callback returns before the box closes. The button's
            // id in WM_COMMAND acts like a click. The timer may see the same box twice before it
            // goes, so s_asked proves only that it was asked at least once.
            PostMessageW(box, WM_COMMAND, s_button, 0);
        }
    }

    static inline int s_button = IDNO;
    static inline int s_asked = 0;
    UINT_PTR m_timer = 0;
};

} // namespace

class HostWindowTest : public QObject {
    Q_OBJECT

private slots:
    void convertsText_data()
    {
        // A test column of this type needs the metatype declared at the top of the file.
        QTest::addColumn<std::wstring>("wide");
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("Chinese") << std::wstring(L"维岚 ok") << QByteArray("维岚 ok");
        // wchar_t is 16 bits wide on Windows, so this one character is two units, which must join
        // into a single four-byte sequence.
        QTest::newRow("beyond the basic plane") << std::wstring(L"\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
        // One bad unit empties the whole result: the valid letters around it are not kept.
        QTest::newRow("unpaired surrogate") << std::wstring(L"a\xD800z") << QByteArray();
        QTest::newRow("empty") << std::wstring() << QByteArray();
        // Each x is one byte in UTF-8, so the limit can be compared as a plain count of them.
        QTest::newRow("cut at the limit") << std::wstring(40000, L'x') << QByteArray(kLongestConvertedText, 'x');
    }

    void convertsText()
    {
        QFETCH(std::wstring, wide);
        QFETCH(QByteArray, utf8);
        QCOMPARE(QByteArray::fromStdString(wideToUtf8(wide.c_str())), utf8);
        QCOMPARE(wideToUtf8(nullptr), std::string());
    }

    void baseWindowIsScaledHiddenAndFilledByItsContent()
    {
        Win32Window window;
        QVERIFY(window.open(L"维岚", {10, 10}, {1280, 800}));
        // The tests run at 96 DPI and again at the DPI this names.
        const UINT dpi = GetDpiForWindow(window.handle());
        // Unset or 0 skips this check, and the sizes below are then compared at whatever DPI the
        // window has.
        if (const auto expected = qEnvironmentVariableIntValue("DRAVIK_EXPECTED_DPI"))
            QCOMPARE(dpi, UINT(expected));
        // Position and size are both given in 96 DPI units. At 144 DPI the scale is 1.5, so 10
        // becomes 15 and 1280 x 800 becomes 1920 x 1200.
        const double scale = dpi / 96.0;
        RECT frame{};
        GetWindowRect(window.handle(), &frame);
        QCOMPARE(frame.left, LONG(10 * scale));
        QCOMPARE(frame.top, LONG(10 * scale));
        QCOMPARE(frame.right - frame.left, LONG(1280 * scale));
        QCOMPARE(frame.bottom - frame.top, LONG(800 * scale));
        QVERIFY(!IsWindowVisible(window.handle()));
        // The result tells whether the window was visible before the call, so the first is false
        // and the second true.
        QVERIFY(!window.showNormal());
        QVERIFY(window.showNormal());

        // The child starts at 10 x 10, so it can match the client area only if the window resizes
        // it.
        const HWND content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.handle(),
                                             nullptr, nullptr, nullptr);
        window.attachContent(content);
        SetWindowPos(window.handle(), nullptr, 0, 0, 700, 500, SWP_NOZORDER | SWP_NOMOVE);
        pumpFor(std::chrono::milliseconds(100));
        RECT area = window.clientArea();
        RECT filled{};
        GetWindowRect(content, &filled);
        // GetWindowRect() gives screen coordinates, so only the sizes can be compared with the
        // client area.
        QCOMPARE(filled.right - filled.left, area.right);
        QCOMPARE(filled.bottom - filled.top, area.bottom);
    }

    void destroyingEndsTheLoopOnlyWhenAsked()
    {
        for (const bool quit : {false, true}) {
            Win32Window window;
            QVERIFY(window.open(L"维岚", {10, 10}, {200, 100}));
            window.setQuitOnDestroy(quit);
            DestroyWindow(window.handle());
            QVERIFY(!window.handle());
            MSG message;
            // Looks only for WM_QUIT and takes it out of the queue, since one left there would end
            // a later loop on this thread.
            QCOMPARE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0, quit);
        }
        // The class goes with the last window.
        WNDCLASSW windowClass;
        QVERIFY(!GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &windowClass));
    }

    void aCloseBeforeReadyWaitsForTheApplication()
    {
        StillClock clock;
        HostWindow window({.dataFolder = "test_data"});
        QVERIFY(window.open(L"维岚", {10, 10}, {640, 400}));
        QVERIFY(pumpUntil([&] { return IsWindowVisible(window.handle()) != 0; }));
        Application application;

        // Two closes start one wait; "ready" hands the close over once.
        PostMessageW(window.handle(), WM_CLOSE, 0, 0);
        PostMessageW(window.handle(), WM_CLOSE, 0, 0);
        pumpFor(std::chrono::milliseconds(200));
        QCOMPARE(application.call("ready")->kind, engine::MethodResult::Kind::Success);
        QVERIFY(pumpUntil([&] { return application.closeRequests() == 1; }));
        // Runs through the full wait after "ready" has come. An alarm still set would ring now, so
        // the unchanged count and the surviving window show that the wait was called off.
        clock.advance(kReadyWait);
        pumpFor(std::chrono::milliseconds(200));
        QCOMPARE(application.closeRequests(), 1);
        QVERIFY(IsWindow(window.handle()));

        // Once ready, every close goes to the application, and the window stays.
        SendMessageW(window.handle(), WM_CLOSE, 0, 0);
        QVERIFY(pumpUntil([&] { return application.closeRequests() == 2; }));
        QVERIFY(IsWindowVisible(window.handle()));
        // A method the window does not know is answered as such, not left without a reply.
        QCOMPARE(application.call("maximise")->kind, engine::MethodResult::Kind::NotImplemented);
    }

    void withoutReadyTheUserIsAskedAfterTenSeconds()
    {
        StillClock clock;
        HostWindow window({.dataFolder = "test_data"});
        QVERIFY(window.open(L"维岚", {10, 10}, {640, 400}));
        QVERIFY(pumpUntil([&] { return IsWindowVisible(window.handle()) != 0; }));
        const HWND handle = window.handle();

        // No comes first because Yes destroys the window. The second round also shows that, after
        // a No, another close starts a full wait again.
        for (const int button : {IDNO, IDYES}) {
            const QuestionAnswerer answerer(button);
            SendMessageW(handle, WM_CLOSE, 0, 0);
            // One millisecond short of the wait. The 200 ms of pumping spans several 50 ms ticks
            // of the answerer, so a box shown too early would be counted.
            clock.advance(kReadyWait - std::chrono::milliseconds(1));
            pumpFor(std::chrono::milliseconds(200));
            QCOMPARE(QuestionAnswerer::s_asked, 0);
            clock.advance(std::chrono::milliseconds(1));
            QVERIFY(pumpUntil([] { return QuestionAnswerer::s_asked > 0; }));
            // The answer is only posted, so the loop needs time to act on it before the window is
            // checked.
            pumpFor(std::chrono::milliseconds(300));
            // No keeps the program; Yes ends it.
            QCOMPARE(IsWindow(handle) != 0, button == IDNO);
        }
    }

    void hidesToTheTrayAndComesBack()
    {
        HostWindow window({.dataFolder = "test_data"});
        QVERIFY(window.open(L"维岚", {10, 10}, {640, 400}));
        QVERIFY(pumpUntil([&] { return IsWindowVisible(window.handle()) != 0; }));
        Application application;
        application.call("ready");

        // The second round hides a window that is already hidden, which must succeed as well and
        // keep the icon.
        for (int time = 0; time < 2; ++time) {
            QCOMPARE(application.call("hideToTray")->value, std::string("true"));
            QVERIFY(!IsWindowVisible(window.handle()));
            QVERIFY(window.trayIconShown());
        }
        // A restarted shell has lost the icon, which is added again.
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = window.handle();
        icon.uID = kTrayIconId;
        // The shell knows the icon by window and id, so the test can remove it behind the window's
        // back. Success also proves that it was really there.
        QVERIFY(Shell_NotifyIconW(NIM_DELETE, &icon));
        // Registering the same name gives the same message number throughout the session, so this
        // is the one the shell would send.
        const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
        SendMessageW(window.handle(), taskbarCreated, 0, 0);
        QVERIFY(window.trayIconShown());
        QVERIFY(!IsWindowVisible(window.handle()));
        // Should adding it fail, as it does while the icon is still there, the window comes back instead.
        SendMessageW(window.handle(), taskbarCreated, 0, 0);
        QVERIFY(IsWindowVisible(window.handle()));
        QVERIFY(!window.trayIconShown());
        // The window no longer counts the icon as shown, but the shell still has it. Unless it is
        // removed here, the next hideToTray could not add its own.
        QVERIFY(Shell_NotifyIconW(NIM_DELETE, &icon));
        QCOMPARE(application.call("hideToTray")->value, std::string("true"));

        // Plays a click on the icon: the icon's id goes in the first parameter and the mouse
        // message in the second.
        SendMessageW(window.handle(), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
        QVERIFY(IsWindowVisible(window.handle()));
        QVERIFY(!window.trayIconShown());

        // A second start finds the window hidden in the tray and restores it, which takes the icon away.
        QCOMPARE(application.call("hideToTray")->value, std::string("true"));
        const HWND found = FindWindowW(kWindowClassName, L"维岚");
        QCOMPARE(found, window.handle());
        // Shown from outside, through none of the window's own methods, so the window has to
        // notice for itself that it is visible and drop the icon.
        ShowWindow(found, SW_RESTORE);
        QVERIFY(IsWindowVisible(window.handle()));
        QVERIFY(!window.trayIconShown());
    }

    void theApplicationFollowsTheWindowsLifecycle()
    {
        HostWindow window({.dataFolder = "test_data"});
        QVERIFY(window.open(L"维岚", {10, 10}, {640, 400}));
        // Built without first waiting for the window to show, so that the hidden state can still
        // be read.
        Application application;
        // Hidden until the first frame is drawn and the window shows, then the active window.
        QCOMPARE(application.lifecycle(), 'h');
        QVERIFY(pumpUntil([&] { return application.lifecycle() == 'r'; }));
        const HWND handle = window.handle();

        Win32Window other;
        // The host window ends at 10 + 640 = 650 and this one starts at 700, so the host loses
        // activation without being covered: inactive, not hidden.
        QVERIFY(other.open(L"other", {700, 10}, {200, 100}));
        other.showNormal();
        SetForegroundWindow(other.handle());
        QVERIFY(pumpUntil([&] { return application.lifecycle() == 'i'; }));
        SetForegroundWindow(handle);
        QVERIFY(pumpUntil([&] { return application.lifecycle() == 'r'; }));

        ShowWindow(handle, SW_MINIMIZE);
        QVERIFY(pumpUntil([&] { return application.lifecycle() == 'h'; }));
        ShowWindow(handle, SW_RESTORE);
        // Asked for explicitly, so the check does not rest on the restore alone making the window
        // active.
        SetForegroundWindow(handle);
        QVERIFY(pumpUntil([&] { return application.lifecycle() == 'r'; }));

        QCOMPARE(application.call("hideToTray")->value, std::string("true"));
        QVERIFY(pumpUntil([&] { return application.lifecycle() == 'h'; }));
        SendMessageW(handle, kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
        QVERIFY(pumpUntil([&] { return application.lifecycle() == 'r'; }));

        // Signing out of the system is not held up by the window.
        QCOMPARE(SendMessageW(handle, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), LRESULT(TRUE));
    }

    void quitIsAnsweredBeforeTheWindowGoes()
    {
        HostWindow window({.dataFolder = "test_data"});
        QVERIFY(window.open(L"维岚", {10, 10}, {640, 400}));
        QVERIFY(pumpUntil([&] { return IsWindowVisible(window.handle()) != 0; }));
        // Kept as a copy, because the checks go on asking about this window after it has been
        // destroyed.
        const HWND handle = window.handle();
        Application application;
        // Stays empty if no reply comes, so the final comparison tells a missing reply and one
        // after the window has gone from the expected order.
        std::optional<bool> windowAtReply;
        application.messenger->invoke(kWindowChannel, "quit", {},
                                      [&](engine::MethodResult) { windowAtReply = IsWindow(handle) != 0; });
        QVERIFY(pumpUntil([&] { return !IsWindow(handle); }));
        QCOMPARE(windowAtReply, std::optional(true));
    }
};

namespace {
// The variable exists only so that the registration runs during static initialisation, before
// main() walks the list. That list is a static inside windowsTests(), so it is created on first
// use, whichever file initialises first.
const bool registered = test::registerWindowsTest<HostWindowTest>();
} // namespace

#include "host_window_test.moc"
