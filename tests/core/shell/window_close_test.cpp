/*
 * Plays the user and the host for a window close controller: dialogs stay open until a test
 * answers them, and a fake channel records what the host is asked to do. A close reads the stored
 * preference, asks if there is none it knows, stores the answer and then invokes "quit" or
 * "hideToTray". The preference is a real file in a temporary folder, so the tests can damage it or
 * block it. Since closes run as tasks, the tests let pending work settle before they look at the
 * prompts or calls.
 */
#include "core/shell/window_close.h"

#include "base/async.h"
#include "base/files.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>

namespace dravik::test {
namespace {

using Choice = WindowCloseChoice;
namespace text = window_close_text;

// Dialogs that stay open until the test answers them.
class ScriptedDialogs : public WindowCloseDialogs {
public:
    QStringList prompts;
    QStringList errors;
    // Makes showError() throw, for the case where no error can be shown either.
    bool failErrors = false;

    Task<std::optional<Choice>> askChoice(std::optional<Choice> current) override
    {
        // The wording is built from the choice the controller passes in, so the recorded prompt
        // also tells which current setting it knew.
        prompts << text::prompt(current);
        return m_open.task();
    }

    Task<> showError(QString message) override
    {
        // Noted before the throw, so attempts that fail are counted too.
        errors << message;
        if (failErrors)
            throw StateError("no screen");
        return ready();
    }

    void answer(std::optional<Choice> choice)
    {
        m_open.complete(choice);
        // A fresh completer takes the place of the used one before settle() runs the code that
        // waited. A dialog opened during that run then stays open instead of getting the old
        // answer.
        m_open = {};
        settle();
    }

private:
    Completer<std::optional<Choice>> m_open;
};

class WindowCloseTest : public testing::Test {
protected:
    QString preferencePath() const { return folder + "/" + kWindowClosePreferenceFile; }
    // "(none)" tells a missing file from an empty one, which would read as an empty text.
    QByteArray stored() const { return QFileInfo::exists(preferencePath()) ? readFile(preferencePath()) : "(none)"; }
    void store(const QByteArray &content) { writeFile(preferencePath(), content); }

    // Starts a close and lets it run as far as it goes by itself.
    Task<> close()
    {
        // The task is handed back unfinished if a dialog is open; a test that waits for it must
        // answer that dialog first.
        auto task = controller.requestClose();
        settle();
        return task;
    }

    // The order of these members matters: each initializer below uses members declared above it,
    // and the controller needs the platform, the folder and the dialogs.
    TestPlatform test;
    Platform platform = test.platform();
    // Not yet there: writing makes it, with its parents.
    QString folder = platform.folders.applicationSupport + "/nested/support";
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    WindowCloseController controller{platform.channels, dialogs, windowClosePreferenceFile(folder)};

    void SetUp() override
    {
        test.channels->answers.insert("ready", QJsonValue());
        test.channels->answers.insert("quit", QJsonValue());
        // True stands for a window that was hidden; a test changes it to false for a host without
        // a tray.
        test.channels->answers.insert("hideToTray", true);
    }
};

TEST_F(WindowCloseTest, FirstCloseAsksKeepsTheChoiceAndLaterClosesFollowIt)
{
    auto first = close();
    EXPECT_EQ(dialogs->prompts, QStringList{"选择关闭窗口后的操作。此选择会记住，可在“我”中更改。"});

    // Further requests while the dialog is open stack no dialog.
    auto second = close();
    // The second request finishes at once instead of waiting for the open dialog, and the first
    // one alone acts on the answer.
    EXPECT_TRUE(second.done());
    EXPECT_EQ(dialogs->prompts.size(), 1);

    dialogs->answer(Choice::Tray);
    wait(first);
    // The folder didn't exist before, so writing the choice also had to create it.
    EXPECT_EQ(stored(), "tray");
    EXPECT_EQ(test.channels->invoked, QStringList{"hideToTray"});

    // The stored choice decides now: still one prompt in all, and a second call to the host.
    wait(close());
    EXPECT_EQ(dialogs->prompts.size(), 1);
    EXPECT_EQ(test.channels->invoked, QStringList({"hideToTray", "hideToTray"}));
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(WindowCloseTest, StoredPreferenceDecidesWhetherToAsk)
{
    struct Case {
        QByteArray content;
        QStringList invoked;
        bool asks;
    };
    // Space around the word is ignored. An unknown word or an empty file counts as no preference,
    // so the user is asked and not shown an error.
    const Case cases[] = {
        {"tray", {"hideToTray"}, false},
        {"quit\n", {"quit"}, false},
        {"  quit  ", {"quit"}, false},
        {"exit", {}, true},
        {"", {}, true},
    };
    for (const auto &[content, invoked, asks] : cases) {
        SCOPED_TRACE(content.toStdString());
        makeFolder(folder);
        // The controller is the same for all rows, so it has to read the file again on each close
        // to follow the new content.
        store(content);
        test.channels->invoked.clear();
        dialogs->prompts.clear();
        const auto closing = close();
        EXPECT_EQ(dialogs->prompts.size(), asks ? 1 : 0);
        // Without an answer the wait below would not end; the empty answer cancels, so no call to
        // the host is expected in these rows.
        if (asks)
            dialogs->answer(std::nullopt);
        wait(closing);
        EXPECT_EQ(test.channels->invoked, invoked);
    }
}

TEST_F(WindowCloseTest, CancellingTheFirstDialogWritesNothingAndKeepsTheWindow)
{
    const auto closing = close();
    dialogs->answer(std::nullopt);
    wait(closing);
    // Cancelling doesn't even create the file, so the next close asks again.
    EXPECT_EQ(stored(), "(none)");
    EXPECT_TRUE(test.channels->invoked.isEmpty());
}

TEST_F(WindowCloseTest, FailuresShowTheirTextAndLeaveTheWindowOpen)
{
    // No tray: the choice stays, so the next close tries the tray again.
    test.channels->answers.insert("hideToTray", false);
    makeFolder(folder);
    store("tray");
    // The host answers false, which is not an exception, yet the user must be told and the stored
    // word must stay.
    wait(close());
    EXPECT_EQ(dialogs->errors, QStringList{text::kTrayUnavailable});
    EXPECT_EQ(stored(), "tray");

    // The host doesn't answer.
    test.channels->answers.remove("quit");
    // With its answer removed from the fake channel, "quit" fails, and the general text is shown
    // in place of the one about the tray.
    store("quit");
    wait(close());
    EXPECT_EQ(dialogs->errors.last(), text::kCloseFailed);

    // A preference that can't be read.
    QFile::remove(preferencePath());
    // A folder now has the file's name, so reading fails although the path exists. This differs
    // from a missing file, which leads to the question.
    QDir().mkpath(preferencePath());
    wait(close());
    EXPECT_EQ(dialogs->errors.last(), text::kCloseFailed);
    EXPECT_TRUE(dialogs->prompts.isEmpty());

    // When even the error can't be shown, that failure is the caller's, and the next close runs again.
    dialogs->failErrors = true;
    // The preference still can't be read, so each close fails and then fails again in showError();
    // the StateError reaches the caller through the task.
    failure<StateError>(close());
    // A second run shows that the failed close didn't leave the controller busy; otherwise this
    // request would be dropped like one made during an open dialog.
    failure<StateError>(close());
    // One for the tray, one for the host, one for the unreadable file and two that couldn't be
    // shown.
    EXPECT_EQ(dialogs->errors.size(), 5);
}

TEST_F(WindowCloseTest, ChangingThePreferenceShowsTheCurrentOneAndClosesNothing)
{
    makeFolder(folder);
    store("quit");
    auto changing = controller.changePreference();
    settle();
    EXPECT_EQ(dialogs->prompts, QStringList{"当前设置：直接退出。请选择新的操作。"});
    // Cancelling keeps the stored word, and the next change therefore shows the same current
    // setting.
    dialogs->answer(std::nullopt);
    wait(changing);
    EXPECT_EQ(stored(), "quit");

    changing = controller.changePreference();
    settle();
    EXPECT_EQ(dialogs->prompts.last(), "当前设置：直接退出。请选择新的操作。");
    dialogs->answer(Choice::Tray);
    wait(changing);
    EXPECT_EQ(stored(), "tray");
    // Neither the cancelled change nor the stored one calls the host: the new choice waits for the
    // next close.
    EXPECT_TRUE(test.channels->invoked.isEmpty());
}

// Keeps "tray" but can't write.
class ReadOnlyPreference : public WindowClosePreference {
public:
    std::optional<Choice> read() override { return Choice::Tray; }
    void write(Choice) override { throw FileError("只读"); }
};

TEST_F(WindowCloseTest, AChoiceThatCantBeKeptShowsItsFailure)
{
    WindowCloseController readOnly(platform.channels, dialogs, std::make_shared<ReadOnlyPreference>());
    const auto changing = readOnly.changePreference();
    settle();
    EXPECT_EQ(dialogs->prompts, QStringList{"当前设置：最小化到托盘。请选择新的操作。"});
    dialogs->answer(Choice::Quit);
    wait(changing);
    // A failed change has its own text; the same failed write during a close is reported with the
    // text for closing.
    EXPECT_EQ(dialogs->errors, QStringList{text::kSaveFailed});

    // A first close whose choice can't be kept closes nothing.
    class Unset : public ReadOnlyPreference {
        // Reads nothing, so the close has to ask, while the inherited write() still throws.
        std::optional<Choice> read() override { return std::nullopt; }
    };
    WindowCloseController unset(platform.channels, dialogs, std::make_shared<Unset>());
    const auto closing = unset.requestClose();
    settle();
    dialogs->answer(Choice::Quit);
    wait(closing);
    EXPECT_EQ(dialogs->errors.last(), text::kCloseFailed);
    // The choice has to be stored before the host is called. If the order were turned around,
    // "quit" would show up here.
    EXPECT_TRUE(test.channels->invoked.isEmpty());
}

TEST_F(WindowCloseTest, StartAnswersTheHostsCloseRequestsUntilDisposed)
{
    // Registers the handler on the window channel and tells the host "ready".
    wait(controller.start());
    EXPECT_EQ(test.channels->invoked, QStringList{"ready"});
    const auto handler = test.channels->handlers.value(kWindowChannel);
    ASSERT_TRUE(handler);

    // The reply comes while the dialog is still closed or unanswered, so the host isn't kept
    // waiting for the user's choice.
    EXPECT_EQ(wait(handler("requestClose", {})), QJsonValue());
    settle();
    EXPECT_EQ(dialogs->prompts.size(), 1);
    dialogs->answer(Choice::Quit);
    // No further request was needed: the close started by the handler goes on by itself once the
    // dialog is answered.
    EXPECT_EQ(test.channels->invoked, QStringList({"ready", "quit"}));
    EXPECT_EQ(stored(), "quit");

    // Other methods are ignored.
    EXPECT_EQ(wait(handler("hideToTray", {})), QJsonValue());
    EXPECT_EQ(test.channels->invoked.size(), 2);

    controller.dispose();
    // A lookup gives an empty function once the handler is gone, so later requests from the host
    // no longer reach the controller.
    EXPECT_FALSE(test.channels->handlers.value(kWindowChannel));
}

} // namespace
} // namespace dravik::test
