/*
 * Checks who may add, remove or leave in a conversation, and what the members page says when the
 * service refuses. A test opens the page for a user and a conversation, presses its buttons and
 * waits for the notice, the rows or the page's flags to follow. Several tests change the
 * membership directly in the domain, which lets the page's list fall behind the service on
 * purpose.
 */
#include "admin_fixture.h"

#include "core/records/conversation_record.h"
#include "ui/admin/add_members_dialog.h"
#include "ui/admin/group_members_page.h"
#include "ui/admin/role_badge.h"
#include "ui/common/member_checklist.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/tile.h"
#include "ui/kit/tile_list.h"

namespace dravik::test {

namespace {

using namespace std::chrono_literals;

class GroupMembersPageTest : public AdminFixture {
protected:
    // Prefers the signed-in user's own listed record and otherwise asks the service for it, so it
    // has to be called after signing in.
    ConversationRecord conversation(const QString &id)
    {
        for (const auto &listed : state().conversations()) {
            if (listed.id() == id)
                return listed;
        }
        return ConversationRecord(domain().conversations().record(id, state().userId()));
    }

    GroupMembersPage *open(const QString &id, const QString &username = "alice")
    {
        openWindow(username);
        auto *page = push(new GroupMembersPage(state(), conversation(id)));
        waitUntil([&] { return !page->isLoading(); });
        return page;
    }

    // Missing widgets count as not visible, so a check for absence passes whether the page hides a
    // button or never creates it.
    bool visible(const QString &name) { return find(name) && find(name)->isVisibleTo(m_window.get()); }

    AddMembersDialog *dialog() const { return qobject_cast<AddMembersDialog *>(top()); }

    // Emits the list's signal for the row whose data carries the member's id, in place of a click.
    // An id that isn't offered ticks nothing, which the button's count then reveals.
    void tick(const QString &memberId)
    {
        auto &list = dialog()->list();
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const QModelIndex index = list.model()->index(row, 0);
            if (index.data(Qt::UserRole + 1).toString() == memberId)
                emit list.chosen(index);
        }
        settle();
    }
};

TEST_F(GroupMembersPageTest, WhoMayDoWhat)
{
    // Here alice is an ordinary member, which separates what an administrator may do from what an
    // owner may do.
    const QString plainGroup = domain().conversations().addGroup(m_bobId, "周会", {m_bobId, m_aliceId, m_agentId});
    struct Case {
        const char *what;
        QString username;
        QString conversationId;
        bool add, removeOthers, leaveEnabled, ownerNote;
    };
    const QList<Case> cases{
        {"an owner", "alice", m_groupId, true, true, false, true},
        {"an administrator who is a plain member", "alice", plainGroup, true, true, true, false},
        {"a plain member", "bob", m_groupId, false, false, true, false},
        {"a direct conversation", "alice", m_directId, false, false, false, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        auto *page = open(each.conversationId, each.username);
        EXPECT_EQ(page->title(), each.conversationId == m_directId ? "会话成员" : "群聊设置");
        EXPECT_EQ(visible("add-members"), each.add);
        // Looks at the row of somebody other than the user: bob's for alice, and alice's for bob.
        const QString other = each.username == "alice" ? m_bobId : m_aliceId;
        const QString owner =
            domain().conversations().record(each.conversationId, m_aliceId).value("owner_id").toString();
        // The right to remove others stops at the owner. In plainGroup alice may remove members,
        // yet bob's row has no button because he owns the group.
        EXPECT_EQ(visible("remove-member-" + other), each.removeOthers && other != owner);
        EXPECT_FALSE(visible("remove-member-" + state().userId())) << "never on one's own row";
        // Holds for a hidden button as well as for a disabled one, since both keep the user from
        // leaving.
        EXPECT_EQ(visible("leave-group") && find("leave-group")->isEnabled(), each.leaveEnabled);
        EXPECT_EQ(visible("group-owner-note"), each.ownerNote);
        // The window goes before the session does, and the next case starts with a fresh sign-in
        // and window.
        m_window.reset();
        signOut();
    }
}

TEST_F(GroupMembersPageTest, RolesShowAsBadges)
{
    auto *page = open(m_groupId);
    ASSERT_EQ(page->members().size(), 2);
    EXPECT_EQ(find<Label>("group-members-count")->text(), "2 位成员");
    EXPECT_EQ(find<Tile>("group-member-" + m_aliceId)->findChild<RoleBadge *>()->text(), "群主");
    EXPECT_EQ(find<Tile>("group-member-" + m_bobId)->findChild<RoleBadge *>()->text(), "成员");
    EXPECT_EQ(find<Tile>("group-member-" + m_bobId)->subtitle(), "真人成员 · 销售部");
}

// In her group alice is marked 群主; here the same person gets her role in the organization instead.
TEST_F(GroupMembersPageTest, ADirectConversationHasNoOwner)
{
    open(m_directId);
    EXPECT_EQ(find<Tile>("group-member-" + m_aliceId)->findChild<RoleBadge *>()->text(), "管理员");
}

TEST_F(GroupMembersPageTest, ABatchReportsWhatFailedAndKeepsWhatWasAdded)
{
    auto *page = open(m_groupId);
    click(find("add-members"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(dialog()->confirmButton().isEnabled());
    EXPECT_EQ(dialog()->candidateCount(), 2) << "carol and the agent";
    tick(m_agentId);
    tick(m_carolId);
    EXPECT_EQ(dialog()->confirmButton().label(), "添加（2）");
    // Meanwhile someone else adds carol on the service.
    domain().conversations().addMember(m_groupId, m_aliceId, m_carolId);
    click(&dialog()->confirmButton());
    waitUntil([&] { return !page->isBusy() && !notice().isEmpty(); });
    EXPECT_EQ(notice(), "已添加 1 位；1 位失败：陈静：该成员无效或已经在群内，请刷新后重试");
    const auto posts = server().logged("POST", "/v1/conversations/" + m_groupId.toUtf8() + "/members");
    // The refusal of one member doesn't stop the batch, so both requests are in the log.
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts.at(0).json()->value("user_id"), m_agentId) << "in the order they were ticked";
    // Alice and bob, the agent from this batch, and carol, whom the other client added.
    waitUntil([&] { return page->members().size() == 4; });
}

TEST_F(GroupMembersPageTest, RemovalAsksAndTellsTheRefusalsApart)
{
    auto *page = open(m_groupId);
    click(find("remove-member-" + m_bobId));
    click(find("dialog-confirm"));
    waitUntil([&] { return !page->isBusy() && page->members().size() == 1; });
    EXPECT_EQ(notice(), "已将「周明」移出群聊");

    domain().conversations().addMember(m_groupId, m_aliceId, m_carolId);
    // The page doesn't know of carol yet, and without a reload there would be no remove button to
    // press.
    wait(page->load());
    m_service.refuseNext("DELETE", "/conversations/{conversation}/members/{member}",
                         standin::DomainRefusal::conflict("conflict", "冲突"));
    click(find("remove-member-" + m_carolId));
    click(find("dialog-confirm"));
    // The notice of the earlier removal may still be showing, so the wait looks for the beginning
    // of the new one.
    waitUntil([&] { return !page->isBusy() && notice().startsWith("操作冲突"); });
    EXPECT_EQ(notice(), "操作冲突：群成员状态已变化，请刷新后重试");
    m_service.refuseNext("DELETE", "/conversations/{conversation}/members/{member}",
                         standin::DomainRefusal::forbidden());
    click(find("remove-member-" + m_carolId));
    click(find("dialog-confirm"));
    waitUntil([&] { return !page->isBusy() && notice().startsWith("没有权限"); });
    EXPECT_EQ(notice(), "没有权限：只有群主或管理员可以管理该群成员");
    // Both refusals left carol in the list beside alice.
    EXPECT_EQ(page->members().size(), 2);
}

TEST_F(GroupMembersPageTest, LeavingEndsThePageWithTrue)
{
    openWindow("bob");
    // The task ends with the page, and its value tells the caller whether the user has left the
    // group.
    auto result = showGroupMembers(*m_navigator, &state(), conversation(m_groupId));
    waitUntil([&] { return qobject_cast<GroupMembersPage *>(top()) && visible("leave-group"); });
    click(find("leave-group"));
    click(find("dialog-confirm"));
    EXPECT_TRUE(wait(result));
    EXPECT_FALSE(domain().conversations().isMember(m_groupId, m_bobId));
}

TEST_F(GroupMembersPageTest, ALoadAnsweredAfterTheSessionChangedIsDropped)
{
    auto *page = open(m_groupId);
    domain().conversations().addMember(m_groupId, m_aliceId, m_carolId);
    server().faultRoute("GET", "/v1/conversations/{conversation}/members", standin::Fault::delayBy(1s));
    auto load = page->load();
    const auto path = "/v1/conversations/" + m_groupId.toUtf8() + "/members";
    // The first GET came from opening the page, so the second shows that the delayed load has
    // reached the service.
    waitUntil([&] { return server().logged("GET", path).size() == 2; });
    // The session changes while the answer is held back; moving the clock afterwards lets it
    // arrive in the new one.
    signOut();
    signIn();
    m_clock.advance(1s);
    wait(load);
    // The service counts three members by now, so two proves that the late answer wasn't applied.
    EXPECT_EQ(page->members().size(), 2) << "the answer belongs to the session that is gone";
    EXPECT_FALSE(find("group-members-error")->isVisibleTo(page));
}

TEST_F(GroupMembersPageTest, AFailedLoadOffersARetryAndKeepsWhatShows)
{
    auto *page = open(m_groupId);
    server().faultRoute("GET", "/v1/conversations/{conversation}/members", standin::Fault::refuse());
    // The task itself ends without throwing, as wait would pass a failure on; the page reports it
    // through the banner.
    wait(page->load());
    auto *banner = find<Banner>("group-members-error");
    EXPECT_TRUE(banner->isVisibleTo(page));
    EXPECT_EQ(page->members().size(), 2);
    server().clearFaults();
    emit banner->actionPressed();
    waitUntil([&] { return !banner->isVisibleTo(page); });
}

} // namespace

} // namespace dravik::test
