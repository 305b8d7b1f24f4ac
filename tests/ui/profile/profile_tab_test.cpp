/*
 * Signs users in, opens the profile tab and checks which entries each of them sees, what a click
 * on an entry opens or starts, and what the tab says when something fails. Entries are found by
 * key through the fixture, and their visibility and arrows are read from the widgets themselves.
 * Server refusals, the file opener, the close dialog and the clock are scripted, so each outcome
 * is set up before the click or call that meets it.
 */
#include "profile_fixture.h"

#include "base/async.h"
#include "core/shell/window_close.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/kit/dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/sheet.h"
#include "ui/kit/tile.h"
#include "ui/profile/avatar_editor.h"
#include "ui/profile/profile_editor.h"
#include "ui/profile/profile_tab.h"

namespace dravik::test {
namespace {

constexpr auto kPassword = "correct horse battery";

// Stands in for the window close dialogs: it counts the questions and gives the preset answer at
// once, where an empty answer means that no choice was made.
class ScriptedCloseDialogs : public WindowCloseDialogs {
public:
    std::optional<WindowCloseChoice> answer;
    int asked = 0;

    Task<std::optional<WindowCloseChoice>> askChoice(std::optional<WindowCloseChoice>) override
    {
        ++asked;
        Completer<std::optional<WindowCloseChoice>> answered;
        answered.complete(answer);
        return answered.task();
    }
    Task<> showError(QString) override { return ready(); }
};

class ProfileTabTest : public ProfileFixture {
protected:
    // False both for an entry that doesn't exist and for one that is hidden. Visibility is taken
    // relative to the home screen, so it doesn't depend on the window itself being on screen.
    bool shows(const QString &key) const
    {
        Tile *tile = profileEntry(key);
        return tile && tile->isVisibleTo(&home());
    }

    // Takes any visible icon other than the leading one for the arrow, matching the class by its
    // name. The entry has to exist, as it is used without a check.
    bool hasArrow(const QString &key) const
    {
        for (const QWidget *child : profileEntry(key)->findChildren<QWidget *>()) {
            if (child->isVisibleTo(profileEntry(key)) && child->inherits("dravik::IconView") &&
                child != profileEntry(key)->leading())
                return true;
        }
        return false;
    }
};

TEST_F(ProfileTabTest, EachUserSeesTheEntriesThatAreForThem)
{
    // Adds a member that is neither human nor administrator, the third kind of user in the cases
    // below.
    domain().directory().addMember({.organizationId = m_organizationId,
                                    .kind = "agent",
                                    .username = "robot",
                                    .password = kPassword,
                                    .displayName = "机器人"});
    struct Case {
        const char *username;
        bool human;
        bool admin;
    };
    for (const Case &user : {Case{"alice", true, true}, Case{"bob", true, false}, Case{"robot", false, false}}) {
        SCOPED_TRACE(user.username);
        openTab(kProfileTab, user.username);
        EXPECT_EQ(shows("password"), user.human);
        EXPECT_EQ(shows("notifications"), user.human);
        EXPECT_EQ(hasArrow("organization"), user.human);
        // What can't be tapped doesn't light up under the pointer or take the focus.
        EXPECT_EQ(profileEntry("organization")->focusPolicy() == Qt::NoFocus, !user.human);
        EXPECT_EQ(profileEntry("server")->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(shows("cache"), user.admin);
        for (const char *always : {"avatar", "profile", "organization", "server", "connection", "recent-calls",
                                   "connections", "client-update", "logout"})
            EXPECT_TRUE(shows(always)) << always;
        for (const char *opens : {"avatar", "profile", "recent-calls", "connections"})
            EXPECT_TRUE(hasArrow(opens)) << opens << " opens a page or sheet";
        EXPECT_FALSE(shows("close-window"));
        EXPECT_FALSE(shows("push-problem"));
        EXPECT_EQ(profileEntry("organization")->subtitle(), "当前组织：维岚科技");
        EXPECT_EQ(profileEntry("server")->subtitle(), m_service.address());
        EXPECT_EQ(profileEntry("client-update")->subtitle(), "当前 0.6.9+20 · 查看更新日志");
        if (std::string(user.username) == "alice")
            saveScreenshots(*m_window, "profile-tab");
        // The window goes before its user signs out; the next round's openTab() builds a new one
        // for the next user.
        m_window.reset();
        signOut();
    }
}

TEST_F(ProfileTabTest, TheHeaderAndTheEntriesOpenTheirPages)
{
    openTab(kProfileTab);
    EXPECT_EQ(find<Label>("profile-name")->text(), "林晓");
    EXPECT_EQ(find<Label>("profile-username")->text(), "@alice");
    const std::pair<QWidget *, const char *> cases[] = {
        {find<QWidget>("profile-avatar"), "avatar-editor"},
        {profileEntry("avatar"), "avatar-editor"},
        {profileEntry("profile"), "profile-editor"},
        {profileEntry("password"), "password-editor"},
        {profileEntry("notifications"), "notification-settings"},
        {profileEntry("client-update"), "release-notes-page"},
    };
    for (const auto &[entry, page] : cases) {
        click(entry);
        // Checked first, so that a click that opens nothing ends the test here and the pop below
        // never meets the root page.
        ASSERT_NE(navigator().topPage(), &rootPage());
        if (page)
            EXPECT_EQ(navigator().topPage()->objectName(), page);
        navigator().pop();
        settle();
    }
}

TEST_F(ProfileTabTest, WithAnUpdateFoundTheWholeEntryRunsTheUpdate)
{
    openTab(kProfileTab);
    int runs = 0;
    auto *tab = find<ProfileTab>("profile-tab");
    tab->setAvailableUpdate("0.7.0+3", [&runs] {
        ++runs;
        return ready();
    });
    EXPECT_EQ(profileEntry("client-update")->subtitle(), "发现新版本 0.7.0+3 · 当前 0.6.9+20");
    EXPECT_FALSE(hasArrow("client-update"));
    click(profileEntry("client-update"));
    click(find<QWidget>("profile-update-now"));
    // One run comes from the click on the entry and one from the button inside it; neither opens a
    // page.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(navigator().topPage(), &rootPage());
}

TEST_F(ProfileTabTest, TheCacheFolderOpensAndARefusalIsShownAndLetGo)
{
    openTab(kProfileTab);
    auto *tab = find<ProfileTab>("profile-tab");
    click(profileEntry("cache"));
    waitUntil([&] { return !tab->isOpeningCacheDirectory(); });
    EXPECT_EQ(m_platform.opener->opened, QStringList{m_platform.platform().folders.applicationSupport});

    m_platform.opener->refusal = "没有文件管理器";
    click(profileEntry("cache"));
    waitUntil([&] { return !tab->isOpeningCacheDirectory(); });
    EXPECT_EQ(notice(), "没有文件管理器");
    // The entry can be used again after a refusal, so the user may retry.
    EXPECT_TRUE(profileEntry("cache")->isEnabled());
}

TEST_F(ProfileTabTest, APushThatIsNotReadyIsSaid)
{
    openTab(kProfileTab);
    // Only the next matching request is refused, so the first registration fails and the second,
    // with the same token, goes through and clears the message.
    m_service.refuseNext("POST", "/devices/push", standin::DomainRefusal(503, "unavailable", "推送服务不可用"));
    wait(state().callTracker().registerPush("device-push-1"));
    settle();
    ASSERT_TRUE(shows("push-problem"));
    EXPECT_EQ(profileEntry("push-problem")->subtitle(), "后台推送未就绪：推送服务不可用");
    wait(state().callTracker().registerPush("device-push-1"));
    settle();
    EXPECT_FALSE(shows("push-problem"));
}

TEST_F(ProfileTabTest, TheCloseChoiceIsAskedAndKept)
{
    auto dialogs = std::make_shared<ScriptedCloseDialogs>();
    dialogs->answer = WindowCloseChoice::Quit;
    const QString folder = m_platform.platform().folders.applicationSupport;
    WindowCloseController controller(m_platform.channels, dialogs, windowClosePreferenceFile(folder));
    // Set before the tab opens, so that the home screen is built with the controller and shows the
    // entry.
    m_windowClose = &controller;
    openTab(kProfileTab);
    ASSERT_TRUE(shows("close-window"));
    click(profileEntry("close-window"));
    waitUntil([&] { return dialogs->asked == 1; });
    settle();
    // Read through a newly made preference file for the same folder, so the choice must have been
    // written and not just kept by the controller.
    EXPECT_EQ(windowClosePreferenceFile(folder)->read(), WindowCloseChoice::Quit);
    // The controller lives on this function's stack while the window belongs to the fixture, so
    // the window has to go first.
    m_window.reset();
}

TEST_F(ProfileTabTest, LogoutAsksFirstAndOnlyLeavesWhenConfirmed)
{
    openTab(kProfileTab);
    click(profileEntry("logout"));
    auto *dialog = top<Dialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "退出登录？");
    EXPECT_TRUE(dialog->findChild<Label *>() != nullptr);
    bool worded = false;
    for (const Label *label : dialog->findChildren<Label *>())
        worded = worded || label->text() == "本机聊天缓存会清除，服务器消息会保留。";
    EXPECT_TRUE(worded);
    pressDialogButton("取消");
    EXPECT_TRUE(state().signedIn());

    click(profileEntry("logout"));
    // Closing the dialog without pressing either button must count as a refusal too.
    navigator().closeTop();
    settle();
    EXPECT_TRUE(state().signedIn());

    click(profileEntry("logout"));
    pressDialogButton("退出");
    waitUntil([this] { return !state().signedIn(); });
}

TEST_F(ProfileTabTest, RecentCallsListTheCallsAndAnExpiredOneOpensNothing)
{
    domain().activity().ring(m_directId, m_bobId, m_aliceId, "audio", 1s);
    openTab(kProfileTab);
    // The call has to reach the state before the clock moves; two seconds then take it past its
    // one second of ringing.
    waitUntil([this] { return !state().calls().isEmpty(); });
    m_clock.advance(2s);
    settle();
    // An incoming call may have put something over the home screen. Everything above the root
    // entry is closed, so that the click reaches the tab and the sheet is what lies on top.
    while (navigator().entries().size() > 1) {
        navigator().closeTop();
        settle();
    }
    click(profileEntry("recent-calls"));
    auto *sheet = top<Sheet>();
    ASSERT_NE(sheet, nullptr);
    const QList<Tile *> rows = sheet->findChildren<Tile *>("recent-call");
    ASSERT_EQ(rows.size(), state().calls().size());
    click(rows.first());
    // Only the root entry is left: the click closed the sheet and put no call page in its place.
    EXPECT_EQ(navigator().entries().size(), 1);
    EXPECT_TRUE(home().openCallId().isEmpty());
}

} // namespace
} // namespace dravik::test
