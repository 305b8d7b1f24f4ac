// The real program on a desktop of its own, against the stand-in service: one signs in by keyboard alone, and the
// next start is signed in again without a word typed.

#include "support/paths.h"
#include "support/service/stand_in_service.h"
#include "support/wait.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

namespace dravik::test {
namespace {

constexpr auto kPassword = "correct horse battery";

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    // The stand-in answers from this loop, so it must keep turning while xdotool runs.
    waitUntil([&] { return process.state() == QProcess::NotRunning; });
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QImage frameOf(const QString &window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
}

// The sign-in page shows its mark and its wide button in the primary green, some 17,000 pixels at 100 %; the
// progress ring shows a few hundred.
constexpr qsizetype kSignInGreenAtLeast = 10'000;

qsizetype primaryPixels(const QImage &frame)
{
    const QColor primary(0x0C, 0xA6, 0x6B);
    qsizetype count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            count += frame.pixelColor(x, y) == primary ? 1 : 0;
    }
    return count;
}

// The home screen of the wide window: its white navigation rail runs down the left edge, where the sign-in and
// progress pages show the page background.
bool showsHome(const QImage &frame)
{
    return !frame.isNull() && frame.pixelColor(20, frame.height() - 20) == QColor(Qt::white) &&
           primaryPixels(frame) < kSignInGreenAtLeast;
}

class SignInProgram : public testing::Test {
protected:
    SignInProgram()
    {
        auto &directory = service.domain().directory();
        const auto organization = directory.addOrganization("维岚科技", "weilan");
        aliceId = directory.addMember(
            {.organizationId = organization, .username = "alice", .password = kPassword, .displayName = "林晓"});
    }

    void TearDown() override { stop(); }

    // Starts the program and waits until its window is shown and has the keyboard.
    QString start()
    {
        program.setWorkingDirectory(QDir::rootPath());
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", data.path());
        environment.insert("SSL_CERT_FILE", service.server().caFile());
        program.setProcessEnvironment(environment);
        program.start(buildPath("dravik"));
        QString window;
        waitUntil([&] { return !(window = xdotool({"search", "--onlyvisible", "--name", "^维岚$"})).isEmpty(); });
        waitUntil([&] { return xdotool({"getactivewindow", "getwindowname"}) == "维岚"; });
        return window;
    }

    void stop()
    {
        if (program.state() == QProcess::NotRunning)
            return;
        program.terminate();
        waitUntil([&] { return program.state() == QProcess::NotRunning; });
    }

    qsizetype requests(const QByteArray &method, const QByteArray &path)
    {
        return service.server().logged(method, "/v1" + path).size();
    }

    standin::StandInService service;
    QString aliceId;
    QTemporaryDir data;
    QProcess program;
};

TEST_F(SignInProgram, SignsInByKeyboardAloneAndIsSignedInAgainAfterARestart)
{
    const auto window = start();
    // The address field has the focus once the sign-in page is up; Enter moves on and, last, signs in.
    waitUntil([&] { return primaryPixels(frameOf(window)) >= kSignInGreenAtLeast; });
    for (const auto &text : {service.address(), QString("weilan"), QString("alice"), QString(kPassword)}) {
        xdotool({"type", "--delay", "5", text});
        xdotool({"key", "Return"});
    }
    waitUntil([&] { return requests("POST", "/auth/login") == 1; });
    const auto login = service.server().logged("POST", "/v1/auth/login").first().json().value();
    EXPECT_EQ(login.value("org_slug"), "weilan");
    EXPECT_EQ(login.value("username"), "alice");
    EXPECT_EQ(login.value("password"), kPassword);
    // Signed in: the session's lists are loaded and the home screen has taken the sign-in page's place.
    waitUntil([&] { return requests("GET", "/conversations") >= 1 && showsHome(frameOf(window)); });

    stop();
    service.server().clearLog();
    const auto restarted = start();
    // The stored session is checked and taken up again, with nothing typed.
    waitUntil([&] { return requests("GET", "/me") == 1 && requests("GET", "/conversations") >= 1; });
    waitUntil([&] { return showsHome(frameOf(restarted)); });
    EXPECT_EQ(requests("POST", "/auth/login"), 0);
    const auto me = service.server().logged("GET", "/v1/me").first();
    EXPECT_EQ(service.domain().directory().memberOfToken(me.bearer().value_or("")), aliceId);
}

} // namespace
} // namespace dravik::test
