// The entry of every test program.

#include "base/background.h"
#include "support/wait.h"

#include <QApplication>

#include <gmock/gmock.h>

// The system's libraries keep what they allocate once; our own leaks still fail the test.
extern "C" [[gnu::visibility("default")]] const char *__lsan_default_suppressions() // NOLINT
{
    return "leak:libfontconfig\nleak:libdbus-1\nleak:libsecret\nleak:libglib-2.0\nleak:livekit_core.so\nleak:libpulse\n";
}

extern "C" [[gnu::visibility("default")]] const char *__lsan_default_options() // NOLINT
{
    return "print_suppressions=0";
}

namespace {

// Work that a test's objects left behind ends before the next test begins.
class Settler : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override
    {
        // Background work delivers its result on the event loop, so it is waited for first.
        dravik::detail::sharedPool().waitForDone();
        dravik::test::settle();
    }
};

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleMock(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    if (!qEnvironmentVariableIsSet("DRAVIK_TEST_DESKTOP"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::UnitTest::GetInstance()->listeners().Append(new Settler);
    return RUN_ALL_TESTS();
}
