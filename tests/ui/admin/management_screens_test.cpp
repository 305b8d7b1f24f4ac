/*
 * Drives the organization screens through the fixture's window and navigator and checks what they
 * show when roles, memberships or the current organization change. Tests alter the service's
 * directory directly, wait until the client's state has followed, and then read the widgets, so a
 * passing check covers the path from service to screen. The window has to be open before a page is
 * pushed, and extra organizations are added before the sign-in, so that the first load already
 * lists them. Late answers are staged by delaying a route and moving the fixture's clock on by
 * hand.
 */
#include "admin_fixture.h"

#include "ui/admin/agent_manager.h"
#include "ui/admin/choice_dialog.h"
#include "ui/admin/departments_page.h"
#include "ui/admin/human_invitation_page.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/management_console_entry.h"
#include "ui/admin/member_details_page.h"
#include "ui/admin/organization_management_page.h"
#include "ui/admin/organization_members_page.h"
#include "ui/admin/organizations_page.h"
#include "ui/kit/label.h"
#include "ui/kit/tile.h"
#include "ui/kit/tile_list.h"

namespace dravik::test {

namespace {

class ManagementScreensTest : public AdminFixture {
protected:
    // Looks at the first managed body below the page. A page without one, or whose body is still
    // manageable, counts as showing no notice, so text that merely sits in the notice label is not
    // enough.
    static bool showsNotice(Page *page, const QString &text)
    {
        auto *body = page->findChild<ManagedBody *>();
        return body && !body->isManageable() && body->notice().text() == text;
    }

    // A second organization alice belongs to, as a plain member.
    QString addSecondOrganization()
    {
        auto &directory = domain().directory();
        const QString other = directory.addOrganization("北辰咨询", "beichen");
        directory.addMember({.organizationId = other, .username = "alice", .displayName = "林晓"});
        return other;
    }

    // Returns after the page's own first load has ended, so callers can look up organization tiles
    // at once and can count one list request as already made.
    OrganizationsPage *openOrganizations()
    {
        openWindow();
        auto *page = push(new OrganizationsPage(state()));
        waitUntil([&] { return !page->isLoading(); });
        return page;
    }
};

TEST_F(ManagementScreensTest, TheHubLeadsToItsScreens)
{
    openWindow();
    auto *hub = push(new OrganizationManagementPage(state()));
    EXPECT_EQ(find<Label>("management-organization-name")->text(), "维岚科技");
    EXPECT_EQ(find<Tile>("management-departments")->subtitle(), "2 个部门");
    click(find("management-members"));
    auto *members = qobject_cast<OrganizationMembersPage *>(top());
    ASSERT_NE(members, nullptr);
    // The subtitles are read from the model row by row, so the comparison below also fixes the
    // order of the members. The last row shows how a nested department reads: its parent first,
    // then " / " and the department itself.
    const auto *model = members->list().model();
    QStringList subtitles;
    for (int row = 0; row < model->rowCount(); ++row)
        subtitles.append(model->index(row, 0).data(TileRole::Subtitle).toString());
    EXPECT_EQ(subtitles,
              QStringList({"管理员 · 未分配部门", "成员 · 销售部", "数字员工 · 未分配部门", "成员 · 销售部 / 华东区"}));
    // Row 1 is picked by emitting the list's signal with its index, which takes the place of a
    // click on the row.
    emit members->list().chosen(model->index(1, 0));
    settle();
    auto *details = qobject_cast<MemberDetailsPage *>(top());
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(find("member-details-send")->isVisibleTo(details)) << "the members list offers no message";
    // Two pops take away the details and the members list. The comparison with hub then shows that
    // the same hub object is back on top, not a new one.
    m_navigator->pop();
    m_navigator->pop();
    settle();
    EXPECT_EQ(top(), hub);
}

// The pages are stacked, so all but the last are covered when the role goes. Covered pages have to
// react as well, because they come back into view when the ones above them are popped.
TEST_F(ManagementScreensTest, LosingTheRoleTurnsEveryOpenScreenIntoItsNotice)
{
    openWindow();
    auto *hub = push(new OrganizationManagementPage(state()));
    auto *members = push(new OrganizationMembersPage(state()));
    auto *departments = push(new DepartmentsPage(state()));
    auto *invitations = push(new HumanInvitationPage(state()));
    auto *details = push(new MemberDetailsPage(state(), m_agentId, true));
    // The runtime panel has to exist before the demotion. Otherwise its absence afterwards would
    // prove nothing.
    waitUntil([&] { return !invitations->isLoading() && details->runtimePanel(); });
    EXPECT_TRUE(hub->managedBody().isManageable());

    // The checks that follow do not wait, so they rely on demote() returning after the open pages
    // have reacted.
    demote(m_aliceId);
    EXPECT_TRUE(showsNotice(hub, OrganizationManagementPage::kLostRight));
    EXPECT_TRUE(showsNotice(members, "仅组织管理员可管理成员"));
    EXPECT_TRUE(showsNotice(departments, "管理权限已变更，请返回"));
    EXPECT_TRUE(showsNotice(invitations, "仅当前组织管理员可管理邀请"));
    // The rows must be gone from the model too, not just be hidden behind the notice.
    EXPECT_EQ(members->list().model()->rowCount(), 0);
    EXPECT_FALSE(details->runtimePanel());
    EXPECT_FALSE(find("member-details-edit-department")->isVisibleTo(details));
    EXPECT_EQ(find<Label>("member-details-name")->text(), "小维") << "the details themselves stay";

    // Made administrator again, the open screens stay as they are until opened afresh.
    domain().directory().updateMember(m_aliceId, {{"role", "admin"}});
    // Waits until the client knows of the regained role. Without this, the notice could still be
    // showing simply because the news had not arrived.
    waitUntil([&] { return state().isOrganizationAdmin(); });
    settle();
    EXPECT_TRUE(showsNotice(hub, OrganizationManagementPage::kLostRight));
    auto *fresh = push(new OrganizationManagementPage(state()));
    EXPECT_TRUE(fresh->managedBody().isManageable());
}

TEST_F(ManagementScreensTest, AnAgentsLeaderIsChosenFromTheContactsMenu)
{
    openWindow();
    const auto agent = *state().member(m_agentId);
    // Opens the chooser through the free function, without a details page. The returned task stays
    // open as long as the dialog does, and it must also end when the dialog is closed without an
    // answer, or the wait below would not return.
    auto dismissed = chooseAgentManager(*m_navigator, &state(), agent);
    waitUntil([&] { return qobject_cast<ChoiceDialog *>(top()); });
    EXPECT_EQ(qobject_cast<ChoiceDialog *>(top())->title(), "设置 小维 的领导");
    m_navigator->closeTop();
    wait(dismissed);
    EXPECT_EQ(requests("PATCH", "/members/" + m_agentId + "/manager"), 0) << "dismissing sends nothing";

    auto chosen = chooseAgentManager(*m_navigator, &state(), agent);
    waitUntil([&] { return qobject_cast<ChoiceDialog *>(top()); });
    // The entries count from 0 and the first one names no person, so choice-1 is the first human,
    // here alice.
    click(find("choice-1"));
    wait(chosen);
    EXPECT_EQ(domain().directory().member(m_agentId).value("manager_id"), m_aliceId);
    EXPECT_EQ(notice(), "员工领导已更新");
}

TEST_F(ManagementScreensTest, TheOrganizationsPageSwitchesAndLeadsAdministratorsOn)
{
    const QString other = addSecondOrganization();
    auto *page = openOrganizations();
    ASSERT_EQ(page->organizations().size(), 2);
    EXPECT_EQ(find<Tile>("organization-" + m_organizationId)->subtitle(), "weilan · 管理员");
    EXPECT_EQ(find<Tile>("organization-" + other)->subtitle(), "beichen · 成员");
    // The organization in use offers no switch button on its tile, and the way to its management
    // shows because alice is an administrator there.
    EXPECT_FALSE(find("organization-switch-" + m_organizationId)->isVisibleTo(page));
    EXPECT_TRUE(find("organizations-manage")->isVisibleTo(page));

    // The switch destroys the page. The QPointer turns null at that moment, which is what the wait
    // looks for, and page must not be used after the click.
    const QPointer<OrganizationsPage> watched(page);
    click(find("organization-switch-" + other));
    // The organization is tested for null before its id is read, as this condition is evaluated
    // again and again while the switch is under way.
    waitUntil([&] { return state().organization() && state().organization()->id() == other && !watched; });
    settle();
    EXPECT_EQ(m_navigator->entries().size(), 1) << "back to the first page";
}

TEST_F(ManagementScreensTest, TheOrganizationsPageKeepsToTheClientItOpenedWith)
{
    const QString other = addSecondOrganization();
    auto *page = openOrganizations();
    server().faultRoute("GET", "/v1/organizations", standin::Fault::delayBy(std::chrono::seconds(1)));
    auto pending = page->load();
    // The first logged request came from opening the page, the second is the delayed one. The
    // fault is cleared after that second request has arrived, so the requests of the switch below
    // are not held up.
    waitUntil([&] { return server().logged("GET", "/v1/organizations").size() == 2; });
    server().clearFaults();
    // A switch made elsewhere replaces the client.
    wait(state().switchOrganization(other));
    // What the old client's late answer would list now.
    auto &directory = domain().directory();
    // With a third organization in the directory, a late answer that was applied would make the
    // count 3. A count of 2 therefore tells a dropped answer from one that changed nothing.
    const QString third = directory.addOrganization("第三组织", "third");
    directory.addMember({.organizationId = third, .username = "alice", .displayName = "林晓"});
    m_clock.advance(std::chrono::seconds(1));
    wait(pending);
    EXPECT_EQ(page->organizations().size(), 2) << "the old client's answer is dropped";
    EXPECT_FALSE(find("organizations-error")->isVisibleTo(page));
    // The call must still finish and leave the page not switching, although it has no effect on
    // the current organization.
    wait(page->switchTo(page->organizations().first()));
    EXPECT_FALSE(page->isSwitching());
    EXPECT_EQ(state().organization()->id(), other) << "its switch buttons do nothing now";
}

TEST_F(ManagementScreensTest, TheConsoleEntryShowsToAnAdministratorOfAnyOrganization)
{
    auto &directory = domain().directory();
    const QString other = directory.addOrganization("北辰咨询", "beichen");
    // bob is a plain member where he signs in and an administrator only in the other organization,
    // so his entry shows that the check looks beyond the current one. carol gets no administrator
    // role here and is the counterexample.
    directory.addMember({.organizationId = other, .username = "bob", .displayName = "周明", .role = "admin"});
    struct Case {
        QString username;
        bool shown;
    };
    for (const Case &each : {Case{"bob", true}, Case{"carol", false}}) {
        openWindow(each.username);
        // A change of the live connection would start a newer check and silence the one awaited here.
        waitUntil([&] { return state().syncConnected(); });
        settle();
        auto *entry = new ManagementConsoleEntry(state());
        // The cast is unchecked, so the page the window starts with has to be a Page.
        static_cast<Page *>(m_navigator->top())->setBody(entry);
        // A change of the state checks again and only the latest check counts, so the outcome is read off the entry.
        wait(entry->check());
        settle();
        if (each.shown) {
            waitUntil([&] { return entry->isAllowed(); });
            click(&entry->tile());
            waitUntil([&] { return !m_platform.opener->opened.isEmpty(); });
            EXPECT_EQ(m_platform.opener->opened.last(), m_service.address() + "/admin/");
        }
        // For carol this is read after the check has finished and settled, so false is the outcome
        // and not just the state before an answer.
        EXPECT_EQ(entry->isAllowed(), each.shown);
        // Closes the window and ends the session, so that the next case signs in its own user from
        // the start.
        m_window.reset();
        signOut();
    }
}

} // namespace

} // namespace dravik::test
