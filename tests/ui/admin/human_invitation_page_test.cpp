/*
 * Follows an invitation from the form to its end: created and shown once, used by a second client,
 * revoked or expired. The page is driven by its buttons, the service's log shows what was really
 * sent, and the enrollments in the domain supply invitations in other states. Delays and expiry
 * depend on the fixture's clock, which the tests advance themselves.
 */
#include "admin_fixture.h"

#include "core/api/api.h"
#include "core/shell/human_enrollment.h"
#include "core/shell/human_invitation.h"
#include "core/store/local_store.h"
#include "ui/admin/human_invitation_page.h"
#include "ui/admin/managed_body.h"
#include "ui/common/department_field.h"
#include "ui/kit/button.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"

namespace dravik::test {

namespace {

using namespace std::chrono_literals;

class HumanInvitationPageTest : public AdminFixture {
protected:
    HumanInvitationPage *open()
    {
        openWindow();
        auto *page = push(new HumanInvitationPage(state()));
        waitUntil([&] { return !page->isLoading(); });
        return page;
    }

    // Leaves the page showing the new invitation. All three conditions are needed: the invitation
    // can be there while the list that should contain it is still reloading.
    HumanInvitationPage *createOne(const QString &name)
    {
        auto *page = open();
        page->name().setText(name);
        find<DepartmentField>("invitation-department")->choice().setValue(m_salesId);
        // Emitted by hand after setting the value, so that the form hears of the department as it
        // would from a user.
        emit find<DepartmentField>("invitation-department")->choice().chosen(m_salesId);
        click(find("invitation-create"));
        waitUntil([&] { return page->created() && !page->isCreating() && !page->isLoading(); });
        return page;
    }

    QString tileSubtitle(HumanInvitationPage &page, int row) { return page.rows().at(row)->subtitle(); }
};

TEST_F(HumanInvitationPageTest, ACreatedInvitationShowsOnceAndEnrolsASecondClient)
{
    auto *page = createOne(" 陈雨 ");
    const auto body = server().logged("POST", "/v1/human-invitations").last().body;
    // Compares the exact bytes, so the name must be trimmed and the order of the keys matters.
    EXPECT_EQ(body, QByteArray(R"({"display_name":"陈雨","expires_in_hours":24,"department_id":")") +
                        m_salesId.toUtf8() + "\"}");
    EXPECT_TRUE(shown("invitation-one-time"));
    EXPECT_FALSE(find("invitation-create")->isVisible());
    const QString text = find<TextArea>("invitation-text")->text();
    EXPECT_TRUE(find<Label>("invitation-expiry")->text().startsWith("有效期至 "));
    click(find("invitation-copy"));
    EXPECT_EQ(m_platform.clipboard->copiedText, text);
    EXPECT_EQ(notice(), "真人邀请已复制");
    ASSERT_EQ(page->rows().size(), 1);
    EXPECT_EQ(page->rows().at(0)->title(), "陈雨");
    EXPECT_TRUE(tileSubtitle(*page, 0).startsWith("等待加入 · "));

    // Someone else's client joins with the text, and lands in the invitation's department.
    TestPlatform otherPlatform;
    // Declared before the state whose factory refers to it, and therefore destroyed after it.
    QList<std::shared_ptr<Api>> clients;
    AppState other(otherPlatform.platform());
    other.setApiFactory([&](const QString &address) {
        clients.append(std::make_shared<Api>(address));
        return clients.last();
    });
    wait(other.initialize());
    {
        // The scope ends the enrollment before the state it refers to is inspected and its store
        // closed.
        HumanEnrollment enrollment(other, HumanInvitation::parse(text));
        wait(enrollment.join("chenyu", "陈雨", "a long enough secret"));
    }
    ASSERT_TRUE(other.signedIn());
    EXPECT_EQ(other.organization()->id(), m_organizationId);
    EXPECT_EQ(other.user()->departmentId(), m_salesId);
    // The store's closing is awaited, so it is over before the second client's state and platform
    // are destroyed.
    wait(settled(other.store()->close()));

    // The first client joined nobody itself, so it learns from a refresh that the invitation has
    // been used.
    click(find("invitation-refresh"));
    waitUntil([&] { return !page->isLoading() && tileSubtitle(*page, 0).startsWith("已使用"); });
    EXPECT_FALSE(find("invitation-revoke-" + page->invitations().at(0).id())->isVisibleTo(page));
}

TEST_F(HumanInvitationPageTest, RevokingTheShownInvitationBringsTheFormBack)
{
    auto *page = createOne("产品部新同事");
    const QString id = page->created()->id();
    auto *revoke = find<Button>("invitation-revoke-" + id);
    server().faultRoute("DELETE", "/v1/human-invitations/{invitation}", standin::Fault::delayBy(1s));
    click(revoke);
    // Once the request is logged and its answer held back, the button's label and disabled state
    // can be checked in between.
    waitUntil([&] { return !server().logged("DELETE", "/v1/human-invitations/" + id.toUtf8()).isEmpty(); });
    EXPECT_EQ(revoke->label(), "撤销中…");
    EXPECT_FALSE(revoke->isEnabled());
    // A disabled button ignores mouse clicks, so the signal is emitted directly to test the page's
    // own guard against a second request.
    emit revoke->clicked();
    m_clock.advance(1s);
    waitUntil([&] { return !page->created() && !page->isLoading() && tileSubtitle(*page, 0).startsWith("已撤销"); });
    EXPECT_EQ(server().logged("DELETE", "/v1/human-invitations/" + id.toUtf8()).size(), 1)
        << "a second press while one runs sends nothing";
    EXPECT_TRUE(shown("invitation-create"));
    EXPECT_EQ(page->name().text(), "产品部新同事") << "the form keeps what was typed";
    EXPECT_EQ(server().logged("DELETE", "/v1/human-invitations/" + id.toUtf8()).last().rawPath,
              "/v1/human-invitations/" + QUrl::toPercentEncoding(id));
    // Revocation has to hold on the service as well: joining with the same token is refused.
    EXPECT_THROW(domain().enrollments().enroll({.inviteToken = domain().enrollments().tokenOf(id),
                                                .enrollmentId = "e1",
                                                .username = "late",
                                                .displayName = "晚到",
                                                .password = "a long enough secret"}),
                 standin::DomainRefusal);
}

// Two hours outlast the invitation of one hour but not those of 24, so the rows end up waiting,
// expired and revoked, in the order they were created.
TEST_F(HumanInvitationPageTest, RowsTellTheirState)
{
    auto &enrollments = domain().enrollments();
    const auto waiting = enrollments.create({.organizationId = m_organizationId, .displayName = "", .hours = 24});
    const auto expiring = enrollments.create({.organizationId = m_organizationId, .displayName = "短期", .hours = 1});
    const auto revoked = enrollments.create({.organizationId = m_organizationId, .displayName = "撤回", .hours = 24});
    enrollments.revoke(m_organizationId, revoked.value("id").toString());
    auto *page = open();
    m_clock.advance(2h);
    // The page was loaded before the clock moved, so it is refreshed to show the expiry.
    click(find("invitation-refresh"));
    waitUntil([&] { return !page->isLoading(); });
    ASSERT_EQ(page->rows().size(), 3);
    EXPECT_EQ(page->rows().at(0)->title(), "真人同事邀请") << "an unnamed invitation";
    EXPECT_TRUE(tileSubtitle(*page, 0).startsWith("等待加入 · "));
    // Exactly 16 characters may follow the prefix, so anything extra appended to the row would
    // fail here.
    EXPECT_EQ(tileSubtitle(*page, 0).size(), QString("等待加入 · ").size() + 16);
    EXPECT_TRUE(tileSubtitle(*page, 1).startsWith("已过期 · "));
    // An expired invitation can still be revoked, unlike one that has been revoked already.
    EXPECT_TRUE(find("invitation-revoke-" + expiring.value("id").toString())->isVisibleTo(page));
    EXPECT_TRUE(tileSubtitle(*page, 2).startsWith("已撤销"));
    EXPECT_FALSE(find("invitation-revoke-" + revoked.value("id").toString())->isVisibleTo(page));
    EXPECT_TRUE(find("invitation-revoke-" + waiting.value("id").toString())->isVisibleTo(page));
}

TEST_F(HumanInvitationPageTest, LosingTheRightDropsTheShownTextAndTheList)
{
    auto *page = createOne("陈雨");
    // The text lets anyone who has it join, so it must leave the page together with the right to
    // invite.
    demote(m_aliceId);
    EXPECT_FALSE(page->created());
    EXPECT_TRUE(page->invitations().isEmpty());
    EXPECT_TRUE(find<TextArea>("invitation-text")->text().isEmpty());
    EXPECT_EQ(shown<Label>("managed-notice")->text(), "仅当前组织管理员可管理邀请");
}

} // namespace

} // namespace dravik::test
