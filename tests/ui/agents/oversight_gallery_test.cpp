// Pictures of the connections page's tabs and dialogs, the invitation page and the strips, for a look at 100 and
// 200 percent.
#include "oversight_fixture.h"

#include "base/time.h"
#include "core/agents/connection_desk.h"
#include "support/screenshots.h"
#include "ui/agents/agent_invitation_page.h"
#include "ui/agents/connection_authorization_page.h"
#include "ui/agents/conversation_strips.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text_field.h"

#include <QVBoxLayout>

namespace dravik::test {
namespace {

class OversightGalleryTest : public OversightFixture {};

// Visits the tabs in order and names each picture by the key at the same index in
// connectionTabs(), so the two lists must run in parallel.
TEST_F(OversightGalleryTest, ConnectionsPage)
{
    signIn();
    // The records must be there before the page is built, because the first card of the
    // connections tab is used below without a check that it exists.
    oversight().seedConnectionRecords(m_aliceId, m_organizationId);
    auto *page = new ConnectionAuthorizationPage(state());
    showInWindow(page, {720, 640});
    waitUntil([page] { return !page->desk().busy(); });
    for (int index = 0; index < page->tabs().count(); ++index) {
        click(page->tabs().tab(index));
        saveScreenshots(*m_window, "connections-" + QString(connectionTabs()[index].key));
    }
    click(page->tabs().tab(0));
    press(*page->cards(ConnectionTab::Connections).value(0), "设置自动发信规则");
    saveScreenshots(*m_window, "connections-rule-dialog");
    // Pressed with nothing filled in, to picture the dialog's complaints. It has to stay open for
    // this, since the next press looks for the cancel button in the top entry.
    press(*top(), "批准此规则");
    saveScreenshots(*m_window, "connections-rule-dialog-invalid");
    press(*top(), "取消");
    click(page->findChild<QAbstractButton *>("connections-pair"));
    saveScreenshots(*m_window, "connections-pairing-dialog");
    press(*top(), "取消");

    // A narrow window wraps the cards' buttons.
    m_window->resize(380, 640);
    settle();
    saveScreenshots(*m_window, "connections-narrow");
}

TEST_F(OversightGalleryTest, InvitationPage)
{
    signIn();
    waitUntil([this] { return state().listsLoaded(); });
    auto *page = new AgentInvitationPage(state());
    showInWindow(page, {720, 640});
    saveScreenshots(*m_window, "agent-invitation-form");
    page->findChild<TextField *>("agent-invitation-name")->setText("研发助手");
    press(*page, "生成接入指令");
    // The instruction is filled in after a reply, so a picture taken straight after the press
    // could still show the form.
    waitUntil([page] { return !page->instruction().isEmpty(); });
    saveScreenshots(*m_window, "agent-invitation-instruction");
}

TEST_F(OversightGalleryTest, Strips)
{
    signIn();
    waitUntil([this] { return state().listsLoaded(); });
    // Counted from the test's clock, which is not advanced here, so the entries do not run out
    // while the pictures are taken.
    const QString expires = formatTime(now().addSecs(30));
    // Two entries show different things: an ordinary phase with a short name, and a failed tool
    // with a name too long for the 420 pixel window, which has to be elided.
    oversight().setActivity(m_directId, {
                                            {{"conversation_id", m_directId},
                                             {"agent_id", m_agentId},
                                             {"run_id", "1"},
                                             {"phase", "searching"},
                                             {"expires_at", expires},
                                             {"agent_name", "小维"}},
                                            {{"conversation_id", m_directId},
                                             {"agent_id", "a2"},
                                             {"run_id", "2"},
                                             {"phase", "tool_failed"},
                                             {"expires_at", expires},
                                             {"agent_name", "一个名字非常非常长的数字员工，用来看省略号是否正确显示"}},
                                        });
    oversight().setCapabilities(m_directId,
                                {{{"agent_id", m_agentId}, {"file_read", "verified"}, {"vision", "unavailable"}}});
    auto *strips = new QWidget;
    auto *column = new QVBoxLayout(strips);
    column->setContentsMargins(0, 0, 0, 0);
    auto *panel = new AgentActivityPanel(state(), m_directId);
    auto *capabilities = new AttachmentCapabilities(state(), m_directId, {*state().member(m_agentId)});
    // The stretch takes up the spare height and pushes both strips to the bottom of the window.
    column->addStretch(1);
    column->addWidget(panel);
    column->addWidget(capabilities);
    showInWindow(strips, {420, 300});
    // The two strips load through separate requests. Waiting for the panel to show and for the
    // verified text keeps a half-loaded state out of the picture.
    waitUntil([&] { return panel->isVisible() && capabilities->lines().value(0).contains("已验证"); });
    saveScreenshots(*m_window, "conversation-strips");
}

} // namespace
} // namespace dravik::test
