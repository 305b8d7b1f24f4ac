#include "../../ui/common/avatar_fixture.h"

#include "base/errors.h"
#include "core/admin/group_membership.h"

namespace dravik::test {

namespace {

using namespace std::chrono_literals;

class GroupMembershipTest : public AvatarFixture {
protected:
    GroupMembershipTest()
    {
        m_groupId = domain().conversations().addGroup(m_aliceId, "项目例会", {m_aliceId});
        m_carolId = domain().directory().addMember(
            {.organizationId = m_organizationId, .username = "carol", .password = "x", .displayName = "陈静"});
    }

    qsizetype adds() { return server().logged("POST", "/v1/conversations/" + m_groupId.toUtf8() + "/members").size(); }

    QString m_groupId;
};

TEST_F(GroupMembershipTest, ABatchNeverGoesOnUnderAnotherSession)
{
    signIn();
    server().faultRoute("POST", "/v1/conversations/{conversation}/members", standin::Fault::delayBy(1s));
    auto batch = addGroupMembers(state().guard(), m_groupId, {m_bobId, m_carolId}, {});
    waitUntil([&] { return adds() == 1; });
    signOut();
    signIn();
    m_clock.advance(1s);
    const GroupAddOutcome outcome = wait(batch);
    EXPECT_TRUE(outcome.stopped);
    settle();
    EXPECT_EQ(adds(), 1) << "the second add is never sent";
    EXPECT_FALSE(domain().conversations().isMember(m_groupId, m_carolId));
}

TEST_F(GroupMembershipTest, FailuresAreCollectedByName)
{
    signIn();
    domain().conversations().addMember(m_groupId, m_aliceId, m_carolId);
    const auto outcome =
        wait(addGroupMembers(state().guard(), m_groupId, {m_bobId, m_carolId, "ghost"}, {{m_carolId, "陈静"}}));
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.added, 1);
    EXPECT_EQ(
        outcome.notice(),
        "已添加 1 位；2 位失败：陈静：该成员无效或已经在群内，请刷新后重试；ghost：该成员无效或已经在群内，请刷新后重试");
    EXPECT_EQ(GroupAddOutcome{.added = 3}.notice(), "已添加 3 位成员");
}

TEST(GroupMemberErrorTest, EachRefusalHasItsText)
{
    struct Case {
        std::exception_ptr error;
        QString text;
    };
    const QList<Case> cases{
        {std::make_exception_ptr(ApiException(400, "invalid_member", "x")), "该成员无效或已经在群内，请刷新后重试"},
        {std::make_exception_ptr(ApiException(400, "bad_request", "请求无效")), "请求无效"},
        {std::make_exception_ptr(ApiException(403, "forbidden", "x")), "没有权限：只有群主或管理员可以管理该群成员"},
        {std::make_exception_ptr(ApiException(404, "not_found", "x")), "会话或成员不存在，可能已被删除"},
        {std::make_exception_ptr(ApiException(409, "conflict", "x")), "操作冲突：群成员状态已变化，请刷新后重试"},
        {std::make_exception_ptr(ApiException(500, "internal", "服务出错")), "服务出错"},
        {std::make_exception_ptr(TimeoutError()), "请求超时，请稍后重试"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(groupMemberError(each.error), each.text);
}

} // namespace

} // namespace dravik::test
