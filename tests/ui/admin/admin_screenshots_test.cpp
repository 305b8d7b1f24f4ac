// Renders the administration screens at 100 and 200 percent into the build's "screenshots" folder, to be looked at.
#include "admin_fixture.h"

#include "support/screenshots.h"
#include "ui/admin/create_organization_member.h"
#include "ui/admin/departments_page.h"
#include "ui/admin/group_members_page.h"
#include "ui/admin/human_invitation_page.h"
#include "ui/admin/member_creation_form.h"
#include "ui/admin/member_details_page.h"
#include "ui/admin/organization_management_page.h"
#include "ui/admin/organization_members_page.h"
#include "ui/admin/organizations_page.h"
#include "ui/admin/runtime_metadata_panel.h"
#include "ui/kit/text_field.h"

namespace dravik::test {

namespace {

// One long walk through the screens: pages pile up on the navigator, and each picture is taken
// once the page's own loading flag has cleared.
class AdminScreenshots : public AdminFixture {
protected:
    void snap(const QString &name)
    {
        // Lets pending layout, painting and deletions happen first, so the picture doesn't catch a
        // half-updated window.
        settle();
        saveScreenshots(*m_window, "admin-" + name);
    }
};

TEST_F(AdminScreenshots, EveryScreen)
{
    // Seeded before the window opens, so that the invitation list and the agent's panel have
    // something to show.
    domain().enrollments().create({.organizationId = m_organizationId, .displayName = "产品部新同事", .hours = 24});
    domain().runtimeMetadata().declare(m_agentId, "QZR", "2.4.1", "qwen-max");
    openWindow();
    push(new OrganizationManagementPage(state()));
    snap("hub");
    push(new OrganizationMembersPage(state()));
    snap("members");
    auto *departments = push(new DepartmentsPage(state()));
    waitUntil([&] { return !departments->isBusy(); });
    snap("departments");
    departments->edit(std::nullopt, m_salesId);
    snap("department-dialog");
    // The dialog is an entry on the navigator too, and has to go before the next page is pushed.
    m_navigator->closeTop();
    push(new MemberDetailsPage(state(), m_bobId, true));
    snap("member-details");
    auto *agent = push(new MemberDetailsPage(state(), m_agentId, false));
    // The panel may not exist yet, so the pointer is tested before its loading flag.
    waitUntil([&] { return agent->runtimePanel() && !agent->runtimePanel()->isLoading(); });
    snap("agent-details");
    auto *invitations = push(new HumanInvitationPage(state()));
    waitUntil([&] { return !invitations->isLoading(); });
    snap("invitations");
    invitations->name().setText("陈雨");
    // Waiting on the task also rethrows its failure, so a refused invitation ends the test here
    // rather than giving a misleading picture.
    wait(invitations->create());
    snap("invitation-created");
    m_window->resize(420, 760);
    snap("invitation-created-narrow");
    // Back to the wide size, which the following pictures expect.
    m_window->resize(1000, 720);
    auto *group =
        push(new GroupMembersPage(state(), ConversationRecord(domain().conversations().record(m_groupId, m_aliceId))));
    waitUntil([&] { return !group->isLoading(); });
    snap("group-members");
    auto *direct =
        push(new GroupMembersPage(state(), ConversationRecord(domain().conversations().record(m_directId, m_aliceId))));
    waitUntil([&] { return !direct->isLoading(); });
    snap("direct-members");
    // Takes away the direct conversation's page, so that the dialog opens over the group's page.
    m_navigator->pop();
    settle();
    group->addMembers();
    snap("add-members");
    m_navigator->closeTop();
    auto *organizations = push(new OrganizationsPage(state()));
    waitUntil([&] { return !organizations->isLoading(); });
    snap("organizations");
    // The flow runs while the test fills in its dialogs, so its task is kept and awaited at the
    // end.
    auto flow = createOrganizationMember(*m_navigator, &state());
    waitUntil([&] { return qobject_cast<MemberCreationForm *>(top()); });
    snap("create-member");
    auto *form = qobject_cast<MemberCreationForm *>(top());
    form->displayName().setText("吴桐");
    form->username().setText("wutong");
    form->password().setText("a long enough secret");
    form->create();
    waitUntil([&] { return top() && top()->objectName() == "login-information-dialog"; });
    snap("login-information");
    m_window->resize(420, 760);
    snap("login-information-narrow");
    m_navigator->closeTop();
    // The flow can finish once its last dialog is closed; waiting here brings out any failure it
    // ended with.
    wait(flow);
}

} // namespace

} // namespace dravik::test
