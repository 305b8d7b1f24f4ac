/*
 * Drives the sign-in page by key presses and clicks, then checks what it shows, what the service
 * received and which view the root screen ends on. Tests bring up the screen through the shared
 * fixture, and most hand the form to signInByKeyboard, which checks the focus order on its way.
 * Sign-in runs asynchronously, so a test first looks at the busy state or waits for a condition
 * and only then checks the result. Where a request has to stay in flight, its answer is held back
 * by the fixture's manual clock.
 */
#include "shell_fixture.h"

#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/page.h"
#include "ui/kit/text_field.h"
#include "ui/shell/login_page.h"

#include <QLineEdit>

namespace dravik::test {
namespace {

using namespace std::chrono_literals;

using LoginPageTest = ShellTest;

// Holds the raw input, so that the fields can later be compared with exactly what was typed,
// spaces included.
struct Typed {
    QString server;
    QString organization;
    QString account;
    QString password;
};

// Fills the form by keyboard alone, from the address field where the page puts the focus, and signs in with Enter.
void signInByKeyboard(const Typed &typed)
{
    // The focus checks don't stop the run: with the focus elsewhere, the text still goes to
    // whatever has it, so the first failure is the telling one.
    EXPECT_EQ(ShellTest::focusName(), "login-server");
    ShellTest::type(typed.server);
    ShellTest::press(Qt::Key_Return);
    EXPECT_EQ(ShellTest::focusName(), "login-organization");
    ShellTest::type(typed.organization);
    ShellTest::press(Qt::Key_Return);
    EXPECT_EQ(ShellTest::focusName(), "login-account");
    ShellTest::type(typed.account);
    ShellTest::press(Qt::Key_Return);
    EXPECT_EQ(ShellTest::focusName(), "login-password");
    ShellTest::type(typed.password);
    // Returns without waiting for the outcome, so a caller can still look at the busy page and has
    // to wait for the result itself.
    ShellTest::press(Qt::Key_Return);
}

TEST_F(LoginPageTest, SignsInByKeyboardAloneAndTheRootShowsTheSignedInUser)
{
    start();
    auto *page = await<LoginPage>("login-page");
    auto *password = shown<TextField>("login-password");
    EXPECT_EQ(password->input()->echoMode(), QLineEdit::Password);
    // Tests this one flag only; the field may carry other hints as well.
    EXPECT_TRUE(password->input()->inputMethodHints() & Qt::ImhNoPredictiveText);

    // The slug and account are trimmed by the sign-in; the password goes as typed.
    signInByKeyboard({service.address(), " weilan ", "alice ", kPassword});
    EXPECT_TRUE(page->isBusy());
    EXPECT_TRUE(shown<Button>("login-submit")->isBusy());
    EXPECT_FALSE(shown<Button>("login-join")->isEnabled());

    await("home-page");
    EXPECT_EQ(state->user()->displayName(), "林晓");
    EXPECT_EQ(await<Label>("home-organization")->text(), "当前组织 · 维岚科技");
    EXPECT_EQ(app->view(), MessengerApp::View::Home);
    // Null stands for a hidden page as well as a deleted one, so either passes.
    EXPECT_FALSE(shown("login-page"));
}

TEST_F(LoginPageTest, AFailureShowsClearlyAndKeepsWhatWasTyped)
{
    struct Case {
        const char *name;
        // Called after start() with the fixture, from which it reads the address of the running
        // service.
        std::function<Typed(ShellTest &)> typed;
        // May be empty. It runs once the page is up, so the fault meets the sign-in and not the
        // initialization.
        std::function<void(ShellTest &)> prepare;
        QString error;
    };
    const QList<Case> cases = {
        {"http address",
         [](ShellTest &test) {
             // Only the scheme changes; host and port still lead to the running service, so an
             // unreachable host can't be the reason for the error.
             return Typed{test.service.address().replace("https:", "http:"), "weilan", "alice", kPassword};
         },
         {},
         "正式版本需要 HTTPS 服务地址"},
        {"not an address",
         [](ShellTest &) { return Typed{"im example", "weilan", "alice", kPassword}; },
         {},
         "请输入有效的服务地址，例如 https://im.example.com"},
        {"wrong password",
         [](ShellTest &test) { return Typed{test.service.address(), "weilan", "alice", "wrong one"}; },
         {},
         "组织、用户名或密码错误"},
        // Nothing listens on this port of the loopback.
        {"unreachable service",
         [](ShellTest &) { return Typed{"https://127.0.0.1:1", "weilan", "alice", kPassword}; },
         {},
         "无法连接到服务器，请检查地址或稍后重试"},
        {"missing keyring", [](ShellTest &test) { return Typed{test.service.address(), "weilan", "alice", kPassword}; },
         [](ShellTest &test) { test.platform.storage->broken = true; }, "密钥环不可用"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        start();
        await<LoginPage>("login-page");
        const auto typed = each.typed(*this);
        // Calling an empty std::function throws, and only the keyring case sets one.
        if (each.prepare)
            each.prepare(*this);
        signInByKeyboard(typed);
        auto *page = shown<LoginPage>("login-page");
        // Leaves the whole test, so the remaining cases don't run; the fixture's destructor still
        // unmounts.
        ASSERT_NE(page, nullptr);
        // The end of the busy state fits a rejected address as well as an answer from the service,
        // whereas a logged request would not.
        waitUntil([&] { return !page->isBusy(); });
        settle();

        auto *error = shown<Label>("login-error");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), each.error);
        EXPECT_EQ(error->text(), page->shownError());
        EXPECT_EQ(shown<TextField>("login-server")->text(), typed.server);
        EXPECT_EQ(shown<TextField>("login-organization")->text(), typed.organization);
        EXPECT_EQ(shown<TextField>("login-account")->text(), typed.account);
        EXPECT_EQ(shown<TextField>("login-password")->text(), typed.password);
        EXPECT_FALSE(shown<Button>("login-submit")->isBusy());
        EXPECT_TRUE(shown<Button>("login-join")->isEnabled());
        EXPECT_EQ(app->view(), MessengerApp::View::SignIn);
        // The platform outlives unmount(), so a storage left broken would carry over into a
        // following case.
        platform.storage->broken = false;
        unmount();
    }
}

TEST_F(LoginPageTest, ASecondSubmitWhileBusyStartsNoSecondSignIn)
{
    start();
    await<LoginPage>("login-page");
    // The five seconds pass on the manual clock, so the login stays in flight until the test
    // advances it.
    server().faultRoute("POST", "/v1/auth/login", standin::Fault::delayBy(5s));
    signInByKeyboard({service.address(), "weilan", "alice", kPassword});
    // The first login must have reached the service before the second submit, or the test would
    // not show what happens during one.
    waitUntil([&] { return server().logged("POST", "/v1/auth/login").size() == 1; });
    press(Qt::Key_Return);
    click(shown("login-submit"));
    clock.advance(5s);
    await("home-page");
    // Counted once the home page is up, so a second login sent in the meantime would be in the log
    // as well.
    EXPECT_EQ(server().logged("POST", "/v1/auth/login").size(), 1);
}

TEST_F(LoginPageTest, ADialogOpenedBeforeThePageKeepsTheKeyboardUntilItGoes)
{
    // mount() leaves the state uninitialized, which lets the dialog open before there is a sign-in
    // page; start() would bring up the page first.
    mount();
    const auto answered = confirm(*app, "关闭窗口时", "选择关闭窗口后的操作。");
    settle();
    auto *dialog = await("confirm-dialog");
    ASSERT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    wait(state->initialize());
    await("login-page");
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_Escape);
    // Escape answers the question with false, and the focus then falls to the field the page
    // wanted all along.
    EXPECT_FALSE(wait(answered));
    EXPECT_EQ(focusName(), "login-server");
}

TEST_F(LoginPageTest, TheJoinButtonOpensTheJoinPageOnTop)
{
    start();
    click(await("login-join"));
    auto *join = await<Page>("join-page");
    EXPECT_EQ(app->top(), join);
    EXPECT_EQ(join->title(), "通过邀请加入");
    // The focus has to leave the form underneath, or keys would still go into its fields.
    EXPECT_EQ(focusName(), "invitation-text");
}

} // namespace
} // namespace dravik::test
