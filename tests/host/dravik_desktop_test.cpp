#include "engine/engine.h"

#include "base/files.h"
#include "support/desktop.h"
#include "support/paths.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace dravik::test {
namespace {

constexpr int kProcessLimitMs = 30'000;
constexpr char kWindowChannel[] = "com.quenlow.dravik/window";
const QColor kPageBackground(0xF4, 0xF6, 0xF5);
// The kinds of window that the tray icon and the tray's menu say they are.
const QString kTrayIconType = "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE, _NET_WM_WINDOW_TYPE_NORMAL";
const QString kMenuType = "_NET_WM_WINDOW_TYPE_NORMAL";

// The visible top-level window with exactly this title, or "".
QString visibleWindow(const QString &title)
{
    return xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).section('\n', 0, 0);
}

// The kinds of window that a window says it is, most specific first.
QString windowType(const QString &window)
{
    QProcess process;
    process.start("xprop", {"-id", window, "_NET_WM_WINDOW_TYPE"});
    process.waitForFinished(kProcessLimitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).section('=', 1).trimmed();
}

// The program's visible windows of this kind other than its main window.
QStringList otherWindows(const QString &mainWindow, const QString &type)
{
    QStringList found;
    for (const auto &window :
         xdotool({"search", "--onlyvisible", "--class", "^dravik$"}).split('\n', Qt::SkipEmptyParts)) {
        if (window != mainWindow && windowType(window) == type)
            found << window;
    }
    return found;
}

// The program's tray icon, when it is in a tray. Its tooltip, shown once the pointer rests on the icon, is a third
// window of the program's, so windows are told apart by kind rather than counted.
QString trayIcon(const QString &mainWindow)
{
    return otherWindows(mainWindow, kTrayIconType).value(0);
}

// Whether the window shows the page's own background in its corner. X keeps nothing of a window that was hidden, so
// this holds once the program has answered the exposure of its newly mapped window.
bool pageShown(const QString &window)
{
    const auto frame = QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    return !frame.isNull() && frame.pixelColor(20, 20) == kPageBackground;
}

// Whether an in-window dialog dims the window: its corner no longer shows the page's own background.
bool dialogShown(const QString &window)
{
    const auto frame = QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    return !frame.isNull() && frame.pixelColor(20, 20) != kPageBackground;
}

// A tray on the desktop, until the process ends.
void startTray(QProcess &tray)
{
    tray.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120"});
    waitUntil([] { return !xdotool({"search", "--onlyvisible", "--class", "^trayer$"}).isEmpty(); });
}

QString activeWindowName()
{
    return xdotool({"getactivewindow", "getwindowname"});
}

// Records the first paint of a widget.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *widget, QStringList &trace)
        : m_trace(trace)
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !std::exchange(m_painted, true))
            m_trace << "view painted";
        return false;
    }

private:
    QStringList &m_trace;
    bool m_painted = false;
};

// The real application library, run in this process by the engine, in a window of the test's own.
class EngineTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The application keeps its files here, this test's close preference among them.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        engine = engine::Engine::start(argc, argv, {.dataFolder = buildPath("data").toStdString()});
        ASSERT_TRUE(engine);
        // A host without a tray.
        engine->messenger().setHandler(kWindowChannel,
                                       [this](const std::string &method, const std::string &, engine::Reply reply) {
                                           trace << "host heard " + QString::fromStdString(method);
                                           reply(engine::MethodResult::success(method == "hideToTray" ? "false" : ""));
                                       });
        window.resize(640, 400);
        engine->attachView(window.winId());
        view = window.findChild<QWidget *>("root");
        ASSERT_TRUE(view);
    }

    void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

    // The visible one of the window's widgets with this name, or null.
    template <class T = QWidget>
    T *shown(const QString &name) const
    {
        auto *widget = window.findChild<T *>(name);
        return widget && widget->isVisible() ? widget : nullptr;
    }

    QTemporaryDir data;
    int argc = 1;
    char name[7] = "dravik";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<engine::Engine> engine;
    QWidget window;
    QWidget *view = nullptr;
    QStringList trace;
};

TEST_F(EngineTest, DrawsTheViewsFirstFrameBeforeTheHostShowsItsWindowAndThenTheApplicationIsReady)
{
    const FirstPaint watch(view, trace);
    engine->onNextFrame([&] {
        trace << (window.isVisible() ? "frame, window shown" : "frame, window hidden");
        window.show();
    });
    EXPECT_TRUE(trace.isEmpty());
    waitUntil([&] { return trace.contains("host heard ready"); });
    EXPECT_EQ(trace, QStringList({"view painted", "frame, window hidden", "host heard ready"}));
    EXPECT_EQ(view->size(), window.size());
}

TEST_F(EngineTest, TheFirstCloseAsksAndWithoutATraySaysWhyTheWindowStays)
{
    engine->onNextFrame([&] { window.show(); });
    waitUntil([&] { return trace.contains("host heard ready"); });

    engine->messenger().invoke(kWindowChannel, "requestClose", {}, {});
    QWidget *dialog = nullptr;
    waitUntil([&] { return (dialog = shown("window-close-dialog")) != nullptr; });
    QStringList texts;
    for (const auto *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_THAT(texts, testing::IsSupersetOf({"关闭窗口时", "选择关闭窗口后的操作。此选择会记住，可在“我”中更改。"}));

    QTest::mouseClick(shown<QAbstractButton>("window-close-tray"), Qt::LeftButton);
    QWidget *error = nullptr;
    waitUntil([&] { return (error = shown("window-close-error")) != nullptr; });
    EXPECT_EQ(trace, QStringList({"host heard ready", "host heard hideToTray"}));
    EXPECT_EQ(readFile(data.filePath("dravik/window-close-preference")), "tray");
    texts.clear();
    for (const auto *label : error->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_THAT(texts, testing::IsSupersetOf({"操作未完成", "无法显示系统托盘图标，窗口将保持打开。"}));

    QTest::mouseClick(error->findChild<QAbstractButton *>(), Qt::LeftButton);
    waitUntil([&] { return !shown("window-close-error"); });
    EXPECT_TRUE(window.isVisible());
}

class Program : public testing::Test {
protected:
    void TearDown() override
    {
        first.terminate();
        first.waitForFinished(kProcessLimitMs);
    }

    QString start(const QProcessEnvironment &extra = {})
    {
        // Whatever the working directory, the program finds its library beside itself.
        first.setWorkingDirectory(QDir::rootPath());
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", data.path());
        environment.insert(extra);
        first.setProcessEnvironment(environment);
        first.start(buildPath("dravik"));
        QString window;
        waitUntil([&] { return !(window = visibleWindow("维岚")).isEmpty(); });
        // Until the program has drawn into its newly mapped window, the window shows nothing of its own.
        waitUntil([&] { return pageShown(window); });
        return window;
    }

    // Closes the main window as the user does, by the window manager's key.
    // As the title bar's close button does: the window manager asks the window to close. A close key could be lost
    // while the window manager is still settling the focus.
    static void closeByWindowManager(const QString &window)
    {
        ASSERT_EQ(QProcess::execute("wmctrl", {"-i", "-c", window}), 0);
    }

    QString preferenceFile() const { return data.filePath("dravik/window-close-preference"); }

    // The program's files, its close preference among them, are this test's own.
    QTemporaryDir data;
    QProcess first;
};

TEST_F(Program, OpensOneTitledWindowShowingTheApplication)
{
    const auto window = start();
    EXPECT_THAT(xdotool({"getwindowgeometry", window}).toStdString(), testing::HasSubstr("Geometry: 1280x800"));

    // The application's page, not an empty window.
    EXPECT_TRUE(pageShown(window));
}

TEST_F(Program, StartsEvenWhereItCantKeepOthersOut)
{
    // Its runtime folder can't be made.
    const QTemporaryDir runtime;
    writeFile(runtime.filePath("dravik"), "");
    QProcessEnvironment environment;
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    start(environment);
}

TEST_F(Program, StartsWhereAnEarlierStartEndedWhileItMadeItsLock)
{
    // The lock file is there, and empty: the earlier start was killed between making it and writing it.
    const QTemporaryDir runtime;
    makeFolder(runtime.filePath("dravik"));
    writeFile(runtime.filePath("dravik/instance.lock"), "");
    QFile lock(runtime.filePath("dravik/instance.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    lock.close();
    QProcessEnvironment environment;
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    start(environment);
    EXPECT_NE(readFile(runtime.filePath("dravik/instance.lock")), QByteArray());
}

TEST_F(Program, ASecondStartBringsUpTheFirstAndEndsWithZero)
{
    const auto window = start();
    xdotool({"windowminimize", "--sync", window});
    EXPECT_TRUE(visibleWindow("维岚").isEmpty());

    QProcess second;
    second.start(buildPath("dravik"), {"--unused"});
    ASSERT_TRUE(second.waitForFinished(kProcessLimitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    waitUntil([&] { return visibleWindow("维岚") == window && activeWindowName() == "维岚"; });
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Program, WithoutATrayTheFirstCloseAsksAndTheWindowStays)
{
    const auto window = start();
    closeByWindowManager(window);

    // The emphasised choice is to keep the program in the tray, which this desktop lacks: a notice follows.
    waitUntil([&] { return dialogShown(window); });
    xdotool({"key", "Return"});
    waitUntil([&] { return QFileInfo::exists(preferenceFile()) && dialogShown(window); });
    EXPECT_EQ(readFile(preferenceFile()), "tray");
    EXPECT_EQ(visibleWindow("维岚"), window);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Program, EndsWhenItsWindowIsDestroyedOutright)
{
    const auto window = start();
    xdotool({"windowclose", window});
    ASSERT_TRUE(first.waitForFinished(kProcessLimitMs));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(ProgramAlone, EndsWithOneWithoutItsLibrary)
{
    const QTemporaryDir folder;
    const auto program = folder.filePath("dravik");
    ASSERT_TRUE(QFile::copy(buildPath("dravik"), program));
    QProcess alone;
    alone.start(program);
    ASSERT_TRUE(alone.waitForFinished(kProcessLimitMs));
    EXPECT_EQ(alone.exitCode(), 1);
}

TEST_F(Program, UnderATrayTheWindowHidesThereComesBackAndQuitsFromTheMenu)
{
    QProcess tray;
    startTray(tray);
    const auto window = start();

    closeByWindowManager(window);
    waitUntil([&] { return dialogShown(window); });
    xdotool({"key", "Return"});
    QString icon;
    waitUntil([&] { return visibleWindow("维岚").isEmpty() && !(icon = trayIcon(window)).isEmpty(); });

    // A click on the icon brings the window back and takes the icon away.
    xdotool({"mousemove", "--window", icon, "5", "5", "click", "1"});
    waitUntil([&] { return visibleWindow("维岚") == window && trayIcon(window).isEmpty(); });

    // The choice is remembered: this close hides the window without asking.
    closeByWindowManager(window);
    waitUntil([&] { return visibleWindow("维岚").isEmpty() && !(icon = trayIcon(window)).isEmpty(); });

    // The menu's last entry ends the program.
    xdotool({"mousemove", "--window", icon, "5", "5", "click", "3"});
    waitUntil([&] { return !otherWindows(window, kMenuType).isEmpty(); });
    xdotool({"key", "Up", "Return"});
    ASSERT_TRUE(first.waitForFinished(kProcessLimitMs));
    EXPECT_EQ(first.exitCode(), 0);
    tray.terminate();
    tray.waitForFinished(kProcessLimitMs);
}

TEST_F(Program, AWindowInTheTrayComesBackWhenTheTrayGoes)
{
    makeFolder(data.filePath("dravik"));
    writeFile(preferenceFile(), "tray");
    QProcess tray;
    startTray(tray);
    const auto window = start();

    closeByWindowManager(window);
    waitUntil([&] { return visibleWindow("维岚").isEmpty() && !trayIcon(window).isEmpty(); });
    tray.kill();
    tray.waitForFinished(kProcessLimitMs);
    waitUntil([&] { return visibleWindow("维岚") == window; });
}

} // namespace
} // namespace dravik::test
