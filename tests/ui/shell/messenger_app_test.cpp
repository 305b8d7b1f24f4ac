/*
 * Checks which view the root screen shows as the application state changes: progress while a
 * session is restored or an organization switched, sign-in without a user, home with one. The
 * tests act on the state or the platform directly instead of the form, let the screen settle, then
 * compare the view, the page object and the service's request log. Answers held back by the manual
 * clock keep a passing view in place long enough to be seen.
 */
#include "shell_fixture.h"

#include "core/state/call_tracker.h"
#include "ui/home/home_page.h"
#include "ui/kit/label.h"
#include "ui/shell/login_page.h"

namespace dravik::test {
namespace {

using namespace std::chrono_literals;

class MessengerAppTest : public ShellTest {
protected:
    // Logs in on the state itself and needs start() first. Both members share one password, so the
    // name alone picks the user.
    void signIn(const QString &username = "alice")
    {
        wait(state->login(service.address(), "weilan", username, kPassword));
        settle();
    }

    // Takes the path without its version prefix, so "/me" counts "/v1/me". The count runs from the
    // last clearLog().
    qsizetype requests(const QByteArray &method, const QByteArray &path)
    {
        return server().logged(method, "/v1" + path).size();
    }
};

TEST_F(MessengerAppTest, ShowsProgressUntilInitializedThenRestoresTheStoredSession)
{
    start();
    signIn();
    ASSERT_EQ(app->view(), MessengerApp::View::Home);

    // Another start: the stored session is checked with a slow service.
    server().faultRoute("GET", "/v1/me", standin::Fault::delayBy(5s));
    // Builds a new state on the same platform, whose storage still holds the session. start()
    // would not do here: it waits for the initialization, which can't end before the clock is
    // advanced.
    mount();
    auto initialized = state->initialize();
    // Once the request is logged, only its delayed answer is outstanding, so the progress view
    // can't slip by.
    waitUntil([&] { return requests("GET", "/me") == 1; });
    settle();
    EXPECT_EQ(app->view(), MessengerApp::View::Progress);
    EXPECT_TRUE(shown("root-progress"));
    EXPECT_FALSE(shown("login-page"));
    clock.advance(5s);
    wait(initialized);
    settle();
    EXPECT_EQ(app->view(), MessengerApp::View::Home);
    await("home-page");
    EXPECT_EQ(state->user()->displayName(), "林晓");
}

TEST_F(MessengerAppTest, EachUserGetsAHomeScreenOfTheirOwnAndANotificationKeepsIt)
{
    start();
    EXPECT_EQ(app->view(), MessengerApp::View::SignIn);
    signIn("alice");
    // Becomes null when the page is deleted, which shows both that a notification spares the page
    // and that a change of user does not.
    const QPointer<Entry> home(app->viewPage());
    ASSERT_EQ(app->view(), MessengerApp::View::Home);
    ASSERT_TRUE(qobject_cast<HomePage *>(home));

    // Notifies without any change to the state, so the very same page object has to stay.
    state->publish();
    settle();
    EXPECT_EQ(app->viewPage(), home);

    wait(state->logout());
    settle();
    EXPECT_EQ(app->view(), MessengerApp::View::SignIn);
    EXPECT_TRUE(await("login-page"));

    signIn("bob");
    EXPECT_EQ(app->view(), MessengerApp::View::Home);
    await("home-page");
    EXPECT_EQ(state->user()->displayName(), "周明");
    // The old page may be deleted later than the view changes, so its end is awaited before the
    // home pages are counted.
    waitUntil([&] { return !home; });
    EXPECT_EQ(app->findChildren<HomePage *>().size(), 1);
}

TEST_F(MessengerAppTest, AnOrganizationSwitchShowsProgressAndThenANewHomeScreenEvenWhenItFails)
{
    const auto elsewhere = domain().directory().addOrganization("北辰", "beichen");
    domain().directory().addMember({.organizationId = elsewhere, .username = "alice", .displayName = "林晓"});
    start();
    signIn();
    QPointer<Entry> home(app->viewPage());

    // The fault is set on the route's pattern, while the log below is searched by the requested
    // path with the real id filled in.
    server().faultRoute("POST", "/v1/organizations/{organization}/switch", standin::Fault::delayBy(5s));
    auto switched = state->switchOrganization(elsewhere);
    waitUntil(
        [&] { return !server().logged("POST", ("/v1/organizations/" + elsewhere + "/switch").toUtf8()).isEmpty(); });
    settle();
    EXPECT_EQ(app->view(), MessengerApp::View::Progress);
    clock.advance(5s);
    wait(switched);
    settle();
    EXPECT_EQ(app->view(), MessengerApp::View::Home);
    EXPECT_EQ(await<Label>("home-organization")->text(), "当前组织 · 北辰");
    waitUntil([&] { return !home; });
    // Follows the second home page from here on, so that the failed switch can be seen to replace
    // this one too.
    home = app->viewPage();

    // A failed switch back still builds the home screen of the same user anew.
    server().clearFaults();
    // On its route, since the home screen's own requests may come first.
    server().faultRoute("POST", "/v1/organizations/{organization}/switch", standin::Fault::refuse());
    const auto failed = state->switchOrganization(organizationId);
    // wait() rethrows the failure of the switch, which would otherwise end the test here.
    EXPECT_ANY_THROW(wait(failed));
    settle();
    EXPECT_EQ(app->view(), MessengerApp::View::Home);
    waitUntil([&] { return !home; });
    EXPECT_TRUE(qobject_cast<HomePage *>(app->viewPage()));
    // The failed switch leaves the user in the organization they were in, though the page is new.
    EXPECT_EQ(await<Label>("home-organization")->text(), "当前组织 · 北辰");
}

TEST_F(MessengerAppTest, ComingBackToTheWindowCatchesUpOnlyWhenSignedIn)
{
    start();
    auto &lifecycle = *platform.lifecycle;
    lifecycle.setState(Lifecycle::State::Hidden);
    EXPECT_FALSE(state->callTracker().appForeground());
    lifecycle.setState(Lifecycle::State::Resumed);
    EXPECT_TRUE(state->callTracker().appForeground());
    settle();
    // Signed out, the return to the window reaches the call tracker but sends no request.
    EXPECT_TRUE(server().log().isEmpty());

    signIn();
    // The sign-in's own catch-ups, before the socket and once it is open, and its refresh are over.
    waitUntil([&] { return state->syncConnected() && requests("GET", "/events") >= 2 && !state->refreshRunning(); });
    settle();
    // Cleared only after the sign-in's traffic has ended, or a late request would pass for one
    // caused by the lifecycle changes below.
    server().clearLog();
    // Inactive counts as out of the foreground, just as Hidden does above.
    lifecycle.setState(Lifecycle::State::Inactive);
    settle();
    EXPECT_FALSE(state->callTracker().appForeground());
    EXPECT_TRUE(server().log().isEmpty());

    // The catch-up fails; the refresh runs all the same.
    server().faultRoute("GET", "/v1/events", standin::Fault::refuse());
    lifecycle.setState(Lifecycle::State::Resumed);
    EXPECT_TRUE(state->callTracker().appForeground());
    waitUntil([&] { return requests("GET", "/conversations") >= 1 && requests("GET", "/events") >= 1; });
}

TEST_F(MessengerAppTest, TheCloseControllerStartsAfterTheFirstFrameOnly)
{
    {
        // Declared before the root screen, which refers to it and is therefore destroyed first at
        // the end of the block.
        AppState unshown(platform.platform());
        const MessengerApp root(unshown);
        settle();
    }
    // Gives work still queued from the unshown screen a chance to run before its absence is
    // checked.
    settle();
    EXPECT_FALSE(platform.channels->invoked.contains("ready"));

    start();
    waitUntil([&] { return platform.channels->invoked.contains("ready"); });
}

} // namespace
} // namespace dravik::test
