/*
 * Runs the host's real window around the real application and checks its title, size, first
 * showing and start-up question. Each test gets a fresh engine and window, with the application's
 * files in a temporary folder. The question tests first cut the application off from the window,
 * then send a close and move the manual clock to the ten-second limit. The window's own showing
 * and hiding are awaited.
 */
#include "host/linux/host_window.h"

#include "support/manual_clock.h"
#include "support/paths.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace dravik::test {
namespace {

// The program's window around the real application, on this process's clock.
class HostWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before the engine starts, so that the application finds its files in this test's
        // folder.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        engine = engine::Engine::start(argc, argv, {.dataFolder = buildPath("data").toStdString()});
        ASSERT_TRUE(engine);
        window = std::make_unique<host::HostWindow>(*engine);
    }

    void TearDown() override
    {
        // The window was built on a reference to the engine, so it goes first.
        window.reset();
        qunsetenv("XDG_DATA_HOME");
    }

    // A close while the application is not ready, and the start-up question it leads to.
    QMessageBox *closeTooEarly()
    {
        // Its "ready" no longer reaches the window.
        engine->messenger().setHandler("com.quenlow.dravik/window",
                                       [](const std::string &, const std::string &, engine::Reply reply) {
                                           // Replaces the channel's handler, so whatever the
                                           // application calls there is refused, "ready" included.
                                           reply(engine::MethodResult::notImplemented());
                                       });
        QCloseEvent close;
        // Delivered synchronously, so the event already carries the window's verdict on return.
        // Events start out accepted; a false here means the window turned the close down.
        QCoreApplication::sendEvent(window.get(), &close);
        EXPECT_FALSE(close.isAccepted());
        clock.advance(9s);
        EXPECT_FALSE(window->findChild<QMessageBox *>());
        clock.advance(1s);
        // Meanwhile the first frame has come and the window shows.
        EXPECT_TRUE(window->isVisible());
        // Null if no question came, so callers assert it before use. The box belongs to the
        // window.
        return window->findChild<QMessageBox *>();
    }

    // The label must match exactly; null if no button has it.
    static QAbstractButton *button(QMessageBox *box, const QString &label)
    {
        for (auto *candidate : box->buttons()) {
            if (candidate->text() == label)
                return candidate;
        }
        return nullptr;
    }

    ManualClock clock;
    QTemporaryDir data;
    int argc = 1;
    // Six letters and the closing zero, in a writable array because argv holds char pointers.
    char name[7] = "dravik";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<host::HostWindow> window;
};

TEST_F(HostWindowTest, IsTitledAndSizedAndHiddenUntilTheFirstFrame)
{
    EXPECT_EQ(window->windowTitle(), "维岚");
    EXPECT_EQ(window->size(), QSize(1280, 800));
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_FALSE(window->isVisible());
    waitUntil([this] { return window->isVisible(); });
}

TEST_F(HostWindowTest, TheStartUpQuestionDefaultsToNoAndNoKeepsTheWindow)
{
    auto *question = closeTooEarly();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->windowTitle(), "维岚");
    EXPECT_EQ(question->text(), "维岚还在启动，现在退出吗？");
    EXPECT_EQ(question->defaultButton(), button(question, "否"));

    QTest::mouseClick(button(question, "否"), Qt::LeftButton);
    // The box may outlive the click for a while, so wait until the window no longer has it.
    waitUntil([this] { return !window->findChild<QMessageBox *>(); });
    EXPECT_TRUE(window->isVisible());
}

TEST_F(HostWindowTest, YesToTheStartUpQuestionEndsTheWindow)
{
    auto *question = closeTooEarly();
    ASSERT_TRUE(question);
    QTest::mouseClick(button(question, "是"), Qt::LeftButton);
    // The fixture still owns the window object, so its end shows as the window being hidden.
    waitUntil([this] { return !window->isVisible(); });
}

} // namespace
} // namespace dravik::test
