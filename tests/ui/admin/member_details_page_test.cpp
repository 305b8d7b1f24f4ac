/*
 * Checks the page for a single member: what it shows for a person, an agent, an agent from another
 * organization and oneself, and what changes there do. An edit goes from a button through a dialog
 * to a PATCH request, and the tests wait for the page to be idle and the new text to show before
 * comparing it with the service's record. Which controls appear depends on the member shown and on
 * the rights of the user who signed in, so the fixture opens the page for any pair of the two.
 */
#include "admin_fixture.h"

#include "ui/admin/choice_dialog.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/member_department_dialog.h"
#include "ui/admin/member_details_page.h"
#include "ui/admin/runtime_metadata_panel.h"
#include "ui/common/department_field.h"
#include "ui/kit/button.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"
#include "ui/profile/weekly_usage_row.h"

namespace dravik::test {

namespace {

using namespace std::chrono_literals;

class MemberDetailsPageTest : public AdminFixture {
protected:
    // The flag decides whether the page may offer a message button at all. The user defaults to
    // alice, the administrator, so a test for a plain member has to name one.
    MemberDetailsPage *open(const QString &memberId, bool send = true, const QString &username = "alice")
    {
        openWindow(username);
        return push(new MemberDetailsPage(state(), memberId, send));
    }

    // False both for a hidden widget and for one that does not exist, so a test expecting false
    // does not depend on which way the page leaves it out.
    bool visible(const QString &name) { return find(name) && find(name)->isVisibleTo(m_window.get()); }
    QString subtitle(const QString &name) { return find<Tile>(name)->subtitle(); }
    // The record as the service holds it. Comparing with it shows that a change was saved and not
    // merely displayed.
    QJsonObject onService(const QString &memberId) { return domain().directory().member(memberId); }
};

TEST_F(MemberDetailsPageTest, RoleDepartmentAndManagerChangesShowAtOnce)
{
    auto *page = open(m_bobId);
    // Records the ids in the order of the client's list. The role change must replace bob's entry
    // where it stands and not move it to the end.
    const auto order = [&] {
        QStringList ids;
        for (const auto &member : state().members())
            ids.append(member.id());
        return ids;
    };
    const QStringList before = order();
    EXPECT_EQ(find<Label>("member-details-role")->text(), "真人同事");
    EXPECT_EQ(subtitle("member-details-department"), "销售部");
    EXPECT_FALSE(visible("member-details-manager"));
    EXPECT_FALSE(page->runtimePanel());
    EXPECT_FALSE(page->usageRow());

    click(find("member-details-role-button"));
    click(find("dialog-confirm"));
    // Waits for the label as well as for the idle state, since a page that is not busy may not
    // show the new role yet.
    waitUntil([&] { return !page->isBusy() && find<Label>("member-details-role")->text() == "组织管理员"; });
    EXPECT_EQ(onService(m_bobId).value("role"), "admin");
    EXPECT_EQ(find<Button>("member-details-role-button")->label(), "设为普通成员");
    EXPECT_EQ(order(), before) << "a changed member keeps its place in the lists";

    // Saving without a change still sends; "" takes the member out of every department.
    click(find("member-details-edit-department"));
    auto *dialog = qobject_cast<MemberDepartmentDialog *>(top());
    ASSERT_NE(dialog, nullptr);
    // The dialog starts from the member's present department, so saving at once sends that same
    // value.
    EXPECT_EQ(dialog->field().choice().value(), m_salesId);
    click(find("member-department-save"));
    waitUntil([&] { return !page->isBusy(); });
    EXPECT_EQ(requests("PATCH", "/members/" + m_bobId + "/department"), 1);
    click(find("member-details-edit-department"));
    // The dialog is fetched from the top again, because the earlier pointer belongs to the one
    // closed by the first save.
    qobject_cast<MemberDepartmentDialog *>(top())->field().choice().setValue("");
    emit qobject_cast<MemberDepartmentDialog *>(top())->field().choice().chosen("");
    click(find("member-department-save"));
    waitUntil([&] { return !page->isBusy() && subtitle("member-details-department") == "未分配部门"; });
    // The empty id that was chosen ends up as an explicit null in the record. A missing key would
    // fail here, as Qt reports that as undefined and not as null.
    EXPECT_TRUE(onService(m_bobId).value("department_id").isNull());
}

TEST_F(MemberDetailsPageTest, AnAgentsManagerIsChosenAmongHumans)
{
    auto *page = open(m_agentId);
    EXPECT_EQ(find<Label>("member-details-role")->text(), "数字员工");
    EXPECT_EQ(subtitle("member-details-manager"), "未指定（由原组织管理员管理）");
    EXPECT_FALSE(visible("member-details-role-button"));
    click(find("member-details-edit-manager"));
    auto *chooser = qobject_cast<ChoiceDialog *>(top());
    ASSERT_NE(chooser, nullptr);
    QStringList choices;
    for (Tile *tile : chooser->findChildren<Tile *>())
        choices.append(tile->title());
    // The entry for no manager comes first, followed by the humans, including alice herself. The
    // agent is not offered as its own manager.
    EXPECT_EQ(choices, QStringList({"仅由原组织管理员管理", "林晓", "周明", "陈静"}));
    // Entries count from 0, so this is the third one, bob.
    click(find("choice-2"));
    waitUntil([&] { return !page->isBusy() && subtitle("member-details-manager") == "周明"; });
    EXPECT_EQ(onService(m_agentId).value("manager_id"), m_bobId);

    click(find("member-details-edit-manager"));
    click(find("choice-0"));
    waitUntil([&] { return !page->isBusy() && subtitle("member-details-manager") == "未指定（由原组织管理员管理）"; });
    // Compared as raw bytes: taking the manager away sends an empty string, neither null nor a
    // body without the key.
    EXPECT_EQ(server().logged("PATCH", ("/v1/members/" + m_agentId + "/manager").toUtf8()).last().body,
              R"({"manager_id":""})");
}

TEST_F(MemberDetailsPageTest, AnAssignedAgentIsLedByItsHomeOrganization)
{
    // bob is recorded as manager on purpose. The page must name the home organization instead, so
    // having a source agent outweighs the manager's id. The record is changed before the window
    // opens, so the page starts out with it.
    domain().directory().updateMemberSilently(
        m_agentId, {{"source_agent_id", "agent-home"}, {"home_org_name", "北辰咨询"}, {"manager_id", m_bobId}});
    open(m_agentId);
    EXPECT_EQ(subtitle("member-details-assigned"), "原属 北辰咨询；原组织保留领导及调动权");
    EXPECT_EQ(subtitle("member-details-manager"), "由原组织管理");
    EXPECT_FALSE(visible("member-details-edit-manager"));
}

// bob is a plain member looking at an agent: the controls and the runtime panel are absent, while
// the usage and the message button remain.
TEST_F(MemberDetailsPageTest, WithoutTheRightOnlyTheDetailsShow)
{
    auto *page = open(m_agentId, true, "bob");
    EXPECT_EQ(find<Label>("member-details-name")->text(), "小维");
    for (const char *name :
         {"member-details-edit-department", "member-details-edit-manager", "member-details-role-button"})
        EXPECT_FALSE(visible(name)) << name;
    EXPECT_FALSE(page->runtimePanel());
    ASSERT_TRUE(page->usageRow());
    EXPECT_TRUE(page->usageRow()->isVisibleTo(page)) << "an agent's weekly usage shows to everyone";
    EXPECT_TRUE(visible("member-details-send"));
}

TEST_F(MemberDetailsPageTest, AnAgentKnownOnlyAfterThePageOpenedGetsItsWeeklyUsage)
{
    const QString newcomer = "agent-newcomer";
    // The id is unknown to the client at this point, so the page has to open without a record and
    // without a usage row. After the refresh the same page object fills itself in.
    auto *page = open(newcomer);
    EXPECT_FALSE(page->usageRow());
    domain().directory().addMember(
        {.organizationId = m_organizationId, .kind = "agent", .displayName = "小新", .id = newcomer});
    wait(state().refresh());
    settle();
    ASSERT_TRUE(page->usageRow());
    EXPECT_TRUE(page->usageRow()->isVisibleTo(page));
    EXPECT_EQ(find<Label>("member-details-name")->text(), "小新");
}

TEST_F(MemberDetailsPageTest, OnesOwnRecordHasNoSendButtonButTheRoleButton)
{
    open(m_aliceId);
    EXPECT_FALSE(visible("member-details-send"));
    // alice is an administrator, and that keeps the role button even on her own record.
    EXPECT_TRUE(visible("member-details-role-button"));
}

TEST_F(MemberDetailsPageTest, ARefusedChangeIsShownAndChangesNothing)
{
    auto *page = open(m_bobId);
    // Set up after the page has opened, right before the role change it is meant for.
    m_service.refuseNext("PATCH", "/members/{member}/role",
                         standin::DomainRefusal::conflict("last_admin", "组织须至少保留一位管理员"));
    click(find("member-details-role-button"));
    click(find("dialog-confirm"));
    waitUntil([&] { return !page->isBusy() && !notice().isEmpty(); });
    EXPECT_EQ(notice(), "组织须至少保留一位管理员");
    // The old role must still stand after the refusal, so nothing of the attempted change may
    // remain on the page.
    EXPECT_EQ(find<Label>("member-details-role")->text(), "真人同事");
}

TEST_F(MemberDetailsPageTest, ASwitchedSessionLeavesOnlyTheNotice)
{
    auto *page = open(m_bobId);
    signOut();
    settle();
    // The page object outlives the session and is still on hand here. What is left of it is the
    // notice in place of its content.
    EXPECT_FALSE(page->findChild<ManagedBody *>()->isManageable());
    EXPECT_EQ(page->findChild<ManagedBody *>()->notice().text(), MemberDetailsPage::kUnavailable);
}

} // namespace

} // namespace dravik::test
