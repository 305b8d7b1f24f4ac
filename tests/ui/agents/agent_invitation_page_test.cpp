/*
 * Tests the page on which an administrator names an agent and gets a text with an invitation code
 * to pass on. The name is typed and sent with key presses, the request is held back to see the
 * busy state, and the resulting instruction is compared with the code the service recorded. Two
 * more tests check that the page refuses plain members and takes the instruction away when the
 * role is lost.
 */
#include "oversight_fixture.h"

#include "support/input.h"
#include "ui/agents/agent_invitation_page.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"

#include <QLineEdit>

namespace dravik::test {
namespace {

class AgentInvitationPageTest : public OversightFixture {
protected:
    // Waits for the lists before the page is built, so it starts from a loaded state and can tell
    // whether the user is an administrator.
    AgentInvitationPage *open(const QString &username = "alice")
    {
        signIn(username);
        waitUntil([this] { return state().listsLoaded(); });
        auto *page = new AgentInvitationPage(state());
        showInWindow(page);
        return page;
    }

    // Both helpers expect the widget to exist. One that may be gone has to be looked up with
    // findChild and compared with null.
    static QString text(QWidget *page, const char *name) { return page->findChild<Label *>(name)->text(); }
    static bool shown(QWidget *page, const char *name) { return page->findChild<QWidget *>(name)->isVisibleTo(page); }
};

TEST_F(AgentInvitationPageTest, MakesTheInstructionFromATrimmedNameAndCopiesIt)
{
    auto *page = open();
    auto *name = page->findChild<TextField *>("agent-invitation-name")->input();
    // A name of spaces alone is empty once trimmed, so the page complains and sends nothing.
    typeInto(name, "   ");
    press(*page, "生成接入指令");
    EXPECT_EQ(text(page, "agent-invitation-error"), AgentInvitationPage::kNameMissing);
    EXPECT_EQ(requestCount("POST", "/agent-invitations"), 0);

    name->clear();
    typeInto(name, " 研发助手 ");
    // Four characters and two spaces: the counter goes by the text as typed, while the request
    // carries the trimmed name.
    EXPECT_EQ(text(page, "agent-invitation-counter"), "6/60");
    server().faultRoute("POST", "/v1/agent-invitations", standin::Fault::delayBy(1s));
    name->setFocus();
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(button(*page, "正在创建…")->isEnabled(), false);
    // A second Return during the delayed request must not create another invitation. The count is
    // checked again after the reply, when a second request would have shown up.
    pressOnFocus(Qt::Key_Return);
    waitUntil([this] { return requestCount("POST", "/agent-invitations") == 1; });
    m_clock.advance(1s);
    waitUntil([page] { return !page->instruction().isEmpty(); });
    server().clearFaults();
    EXPECT_EQ(requestCount("POST", "/agent-invitations"), 1);
    EXPECT_EQ(bodies("POST", "/agent-invitations").value(0), (QJsonObject{{"display_name", "研发助手"}}));

    // The code is taken from the service's own record, so the expected text does not depend on
    // what the page displays.
    const QString code = oversight().invitations().value(0).value("invite_token").toString();
    const QString instruction =
        "阅读 https://weilan.example/agents/join.md，用邀请码 " + code +
        " 接入当前 Agent（任意支持 MCP 或命令行接入的 Agent 宿主）。服务地址：https://weilan.example。";
    EXPECT_EQ(page->instruction(), instruction);
    EXPECT_EQ(text(page, "agent-invitation-heading"), "研发助手的接入指令");
    EXPECT_EQ(text(page, "agent-invitation-instruction"), instruction);
    press(*page, "复制接入指令");
    EXPECT_EQ(m_platform.clipboard->text(), instruction);
    EXPECT_EQ(noticeText(), AgentInvitationPage::kCopied);
}

TEST_F(AgentInvitationPageTest, TheInstructionVanishesWhenTheAdministratorIsDemoted)
{
    auto *page = open();
    typeInto(page->findChild<TextField *>("agent-invitation-name")->input(), "客服助手");
    press(*page, "生成接入指令");
    waitUntil([page] { return !page->instruction().isEmpty(); });

    domain().directory().updateMember(m_aliceId, {{"role", "member"}});
    waitUntil([page] { return page->instruction().isEmpty(); });
    EXPECT_TRUE(shown(page, "agent-invitation-refused"));
    // The label must be gone altogether, not hidden, so that the code does not stay behind in a
    // widget.
    EXPECT_EQ(page->findChild<QWidget *>("agent-invitation-instruction"), nullptr);
}

TEST_F(AgentInvitationPageTest, AMemberWhoIsNoAdministratorCannotInvite)
{
    auto *page = open("bob");
    // bob sees the refusal as soon as the page opens, without having tried anything.
    EXPECT_TRUE(shown(page, "agent-invitation-refused"));
    EXPECT_EQ(text(page, "agent-invitation-refused"), AgentInvitationPage::kNotManager);
}

} // namespace
} // namespace dravik::test
