#include "agents_fixture.h"

#include "base/time.h"
#include "support/screenshots.h"
#include "ui/agents/assignment_approval_card.h"
#include "ui/agents/authorization_card.h"
#include "ui/agents/authorization_dialog.h"
#include "ui/agents/conversation_strips.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

namespace dravik::test {
namespace {

// The display text contains markup, and the first test expects it back character for character in
// both the card and the dialog. No operation_digest is set here; the digest test adds one computed
// from this object.
const QJsonObject kOperation{
    {"adapter", "imap"},       {"action", "mail.read"},          {"resource", "mailbox:inbox"},
    {"resource_version", "3"}, {"constraints_digest", "c0ffee"}, {"display", "<b>x</b> 读取收件箱"}};

class AgentRequestCardsTest : public AgentsFixture {
protected:
    // The agent asks alice for permission in their chat; gives the request's id.
    QString askForPermission(QJsonObject operation = kOperation, QStringList scopes = {"once"}, Duration expiresIn = 1h)
    {
        // The expiry is counted from the current time, and count() goes to addMSecs, so Duration
        // has to count milliseconds: the 3s of the expiry test becomes 3000.
        const QString id = oversight().addAuthorizationRequest({.conversationId = m_directId,
                                                                .ownerId = m_aliceId,
                                                                .agentId = m_agentId,
                                                                .operation = operation,
                                                                .supportedScopes = scopes,
                                                                .expiresAt = now().addMSecs(expiresIn.count())});
        // The message carries nothing but the id, so operation, scopes and expiry have to come
        // from the card's own read. The request is stored first so that the id can be answered by
        // then.
        domain().conversations().post(m_directId, m_agentId, "authorization_request", {{"request_id", id}});
        return id;
    }

    // Waits for the window as well as for the card. findChild gives a single match, so a test with
    // two cards in the chat has to pick from findChildren instead.
    AuthorizationCard *authorizationCard()
    {
        waitUntil([this] { return m_window && m_window->findChild<AuthorizationCard *>(); });
        return m_window->findChild<AuthorizationCard *>();
    }

    // The label must already exist below the given widget, because the result is used without a
    // check.
    static QString text(QWidget *within, const char *name) { return within->findChild<Label *>(name)->text(); }

    // Gives null for a button that is absent or hidden, which is how the tests show that a choice
    // is not offered. A disabled button is still returned, so isEnabled() is checked separately.
    // isVisibleTo() leaves out whether the container itself is on screen.
    static Button *buttonNamed(QWidget *within, const QString &label)
    {
        for (Button *button : within->findChildren<Button *>()) {
            if (button->label() == label && button->isVisibleTo(within))
                return button;
        }
        return nullptr;
    }

    // The wait ends once the top dialog really is an AuthorizationDialog, which is what makes the
    // static_cast after it valid.
    AuthorizationDialog *openDecision(AuthorizationCard *card)
    {
        click(card->findChild<QWidget *>("authorization-decide"));
        waitUntil([this] { return qobject_cast<AuthorizationDialog *>(topDialog()); });
        return static_cast<AuthorizationDialog *>(topDialog());
    }

    standin::AgentOversight &oversight() { return domain().agentOversight(); }
};

// Follows one decision through a lost answer: the first click stores it, the dialog reports it as
// unconfirmed and offers a retry, and the retry repeats the body. Two equal bodies but one stored
// decision show that the repeat did not count twice.
TEST_F(AgentRequestCardsTest, AnUnconfirmedDecisionIsRetriedWithTheSameBytesAcrossTheChatsRefreshes)
{
    const QString id = askForPermission();
    openChat({560, 720});
    auto *card = authorizationCard();
    // The card can be in the chat before its read has come back, so the state is waited for and
    // not checked once.
    waitUntil([&] { return text(card, "authorization-state") == "待批准"; });
    EXPECT_EQ(text(card, "authorization-display"), "<b>x</b> 读取收件箱");

    auto *dialog = openDecision(card);
    EXPECT_EQ(dialog->findChild<Label *>("authorization-dialog-display")->text(), "<b>x</b> 读取收件箱");
    // The request supports the scope "once" alone. The wider scopes stay visible but disabled,
    // while refusing is possible whatever the scopes are.
    EXPECT_TRUE(buttonNamed(dialog, "拒绝")->isEnabled());
    EXPECT_TRUE(buttonNamed(dialog, "本次允许")->isEnabled());
    EXPECT_FALSE(buttonNamed(dialog, "本次会话允许")->isEnabled());
    EXPECT_FALSE(buttonNamed(dialog, "一直允许")->isEnabled());

    // The service takes the decision, but its answer never arrives.
    server().faultRoute("POST", "/v1/authorization-requests/" + id + "/decision", standin::Fault::commitThenDrop());
    click(buttonNamed(dialog, "本次允许"));
    waitUntil([&] { return dialog->error() == AuthorizationDialog::kUnconfirmed; });
    // Refusing is withdrawn because the approval may already be stored, and a different choice
    // could contradict it.
    EXPECT_EQ(buttonNamed(dialog, "拒绝"), nullptr);
    ASSERT_NE(buttonNamed(dialog, "重试同一决定"), nullptr);
    // The fault has to go before the retry, or the second answer would be dropped too.
    server().clearFaults();

    // A new message makes the chat refresh: the dialog and its body stay.
    domain().conversations().post(m_directId, m_agentId, "text", {{"text", "我先等您决定"}});
    waitUntil([this] { return rowTexts().contains("我先等您决定"); });
    // Comparing pointers shows that it is the same dialog and not one opened anew, so the pointer
    // can be used for the retry.
    ASSERT_EQ(topDialog(), dialog);

    click(buttonNamed(dialog, "重试同一决定"));
    waitUntil([this] { return !qobject_cast<AuthorizationDialog *>(topDialog()); });
    const auto sent = bodies("POST", "/authorization-requests/" + id + "/decision");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(oversight().decisions().size(), 1);
    // The chat has refreshed since the card was first found, so it is looked up again instead of
    // using the earlier pointer.
    card = authorizationCard();
    waitUntil([&] { return text(card, "authorization-state") == "已批准，执行结果另行确认"; });
    EXPECT_TRUE(card->isPolling()) << "the outcome of an approved request is still open";
    EXPECT_FALSE(card->findChild<QWidget *>("authorization-decide")->isVisible());
}

TEST_F(AgentRequestCardsTest, AnOperationThatDoesNotMatchItsDigestIsRefused)
{
    QJsonObject altered = kOperation;
    // The digest is taken over the operation with its first display text, and the display is
    // replaced afterwards, so the two no longer agree.
    altered.insert("operation_digest", standin::AgentOversight::operationDigest(kOperation));
    altered.insert("display", "读取收件箱");
    askForPermission(altered);
    openChat({560, 720});
    auto *card = authorizationCard();
    waitUntil([&] { return card->findChild<QWidget *>("authorization-error")->isVisible(); });
    // The mismatch is reported like a failed read, on a button. The card then neither offers a
    // decision nor polls again.
    EXPECT_EQ(card->findChild<Button *>("authorization-error")->label(), AuthorizationCard::kReadFailed);
    EXPECT_FALSE(card->findChild<QWidget *>("authorization-decide")->isVisible());
    EXPECT_FALSE(card->isPolling());
}

// Two reads overlap with a decision: the first shows the request as pending, the second is held
// back for 10 s, and meanwhile the request is denied. When the held answer arrives it must not
// bring the pending state back.
TEST_F(AgentRequestCardsTest, OnlyTheLatestReadApplies)
{
    const QString id = askForPermission();
    openChat({560, 720});
    auto *card = authorizationCard();
    waitUntil([&] { return text(card, "authorization-state") == "待批准"; });

    // The next poll is slow to come back.
    const QByteArray path = "/v1/authorization-requests/" + id.toUtf8();
    server().faultRoute("GET", path, standin::Fault::delayBy(10s));
    advance(AuthorizationCard::kPollInterval);
    // Two GETs are the read made on opening and the poll that the interval has just triggered.
    // Waiting for the second makes sure that the delay has caught it.
    waitUntil([&] { return server().logged("GET", path).size() == 2; });
    // Later requests answer at once again, while the poll already caught stays delayed.
    server().clearFaults();

    auto *dialog = openDecision(card);
    click(buttonNamed(dialog, "拒绝"));
    waitUntil([&] { return text(card, "authorization-state") == "已拒绝"; });
    // value(0) gives an empty object if nothing was stored, so a missing decision fails the check
    // instead of reading past the list. A denial has an empty scope.
    EXPECT_EQ(oversight().decisions().value(0).value("decision"), "deny");
    EXPECT_EQ(oversight().decisions().value(0).value("scope"), "");

    // The slow answer still says pending: it is older than what the card shows.
    oversight().changeRequest(id, {{"state", "pending"}});
    // The count is taken before the clock moves, so the wait ends when the late answer has reached
    // the card. Waiting for the text would prove nothing, as it already reads as denied.
    const int answered = card->readsAnswered();
    advance(10s);
    waitUntil([&] { return card->readsAnswered() > answered; });
    settle();
    EXPECT_EQ(text(card, "authorization-state"), "已拒绝");
    EXPECT_FALSE(card->findChild<QWidget *>("authorization-decide")->isVisible());
    EXPECT_FALSE(card->isPolling());
}

TEST_F(AgentRequestCardsTest, TheDialogClosesWhenItsRequestExpiresOrTheSessionEnds)
{
    askForPermission(kOperation, {"once", "session", "persistent"}, 3s);
    openChat({560, 720});
    auto *card = authorizationCard();
    waitUntil([&] { return text(card, "authorization-state") == "待批准"; });
    openDecision(card);
    // At 2 s of the 3 s lifetime the dialog must still stand.
    advance(2s);
    EXPECT_TRUE(qobject_cast<AuthorizationDialog *>(topDialog()));
    // Two steps take the clock to 3 s and then to 4 s, past the expiry, and each settles before
    // the next.
    advance(1s);
    advance(1s);
    EXPECT_FALSE(qobject_cast<AuthorizationDialog *>(topDialog()));

    // This request has the default lifetime of an hour, so what closes its dialog is the sign-out
    // and not the clock.
    askForPermission();
    // The expired card is still in the chat, so two cards are awaited and the last one is used.
    waitUntil([this] { return m_window->findChildren<AuthorizationCard *>().size() == 2; });
    auto *second = m_window->findChildren<AuthorizationCard *>().last();
    waitUntil([&] { return text(second, "authorization-state") == "待批准"; });
    openDecision(second);
    signOut();
    settle();
    EXPECT_FALSE(qobject_cast<AuthorizationDialog *>(topDialog()));
}

TEST_F(AgentRequestCardsTest, TheApprovingManagerDecidesAnAssignmentAfterConfirming)
{
    // This assignment gives its target only as a slug and the next one only as a name. The route
    // label has to show whichever is there.
    const QString mine = oversight().addAssignment({{"source_display_name", "小维"},
                                                    {"target_org_slug", "yuanshan"},
                                                    {"approval_manager_id", m_aliceId},
                                                    {"status", "awaiting_approval"}});
    const QString bobs = oversight().addAssignment({{"source_display_name", "小维"},
                                                    {"target_org_name", "远山贸易"},
                                                    {"approval_manager_id", m_bobId},
                                                    {"status", "awaiting_approval"}});
    domain().conversations().post(m_directId, m_agentId, "assignment_approval", {{"assignment_id", mine}});
    domain().conversations().post(m_directId, m_agentId, "assignment_approval", {{"assignment_id", bobs}});
    openChat({560, 720});
    waitUntil([this] { return m_window->findChildren<AssignmentApprovalCard *>().size() == 2; });
    auto cards = m_window->findChildren<AssignmentApprovalCard *>();
    auto *card = cards[0]->assignment() && cards[0]->assignment()->id() == mine ? cards[0] : cards[1];
    auto *other = card == cards[0] ? cards[1] : cards[0];
    waitUntil([&] { return card->assignment() && other->assignment(); });
    EXPECT_EQ(text(card, "assignment-route"), "小维 → yuanshan");
    EXPECT_EQ(text(other, "assignment-route"), "小维 → 远山贸易");
    // Bob is the approving manager of this one, so alice sees that it is waiting but gets no
    // button to approve it.
    EXPECT_EQ(text(other, "assignment-status"), "等待直属领导确认");
    EXPECT_EQ(buttonNamed(other, "同意"), nullptr);

    const QString decision = "/agent-assignments/" + mine + "/decision";
    click(buttonNamed(card, "同意"));
    ASSERT_TRUE(topDialog());
    EXPECT_EQ(topDialog()->title(), "同意外派？");
    // The card's button only opens a question; until that is confirmed nothing is sent.
    click(buttonNamed(topDialog(), "取消"));
    EXPECT_TRUE(bodies("POST", decision).isEmpty());

    // The service records the approval, but its answer is lost: the refresh after it shows what happened.
    server().faultRoute("POST", "/v1" + decision.toUtf8(), standin::Fault::commitThenDrop());
    click(buttonNamed(card, "同意"));
    click(buttonNamed(topDialog(), "确认"));
    waitUntil([&] { return text(card, "assignment-status") == "已确认，等待加入"; });
    server().clearFaults();
    // Exactly one body: after the lost answer the card reads the assignment again and does not
    // repeat the decision, unlike the authorization dialog with its retry.
    EXPECT_EQ(bodies("POST", decision), (QList<QByteArray>{R"({"decision":"approve"})"}));
    EXPECT_FALSE(card->findChild<QWidget *>("assignment-error")->isVisible());
    // An approved assignment still waits for the agent to join, so polling goes on until the
    // status becomes active.
    EXPECT_TRUE(card->isPolling());

    oversight().changeAssignment(mine, {{"status", "active"}});
    advance(AssignmentApprovalCard::kPollInterval);
    waitUntil([&] { return text(card, "assignment-status") == "已加入，运行状态待确认"; });
    EXPECT_FALSE(card->isPolling());
}

TEST_F(AgentRequestCardsTest, TheChatShowsWhatItsAgentIsDoingAboveTheComposer)
{
    // The entry expires 30 s after the current time and the test never calls advance(), so it is
    // still current when the panel reads it.
    oversight().setActivity(m_directId, {{{"conversation_id", m_directId},
                                          {"agent_id", m_agentId},
                                          {"run_id", "run-1"},
                                          {"phase", "writing"},
                                          {"expires_at", formatTime(now().addSecs(30))},
                                          {"agent_name", "小维"}}});
    openChat({560, 720});
    auto *panel = m_window->findChild<AgentActivityPanel *>("agent-activity-panel");
    ASSERT_TRUE(panel);
    waitUntil([panel] { return panel->isVisible(); });
    EXPECT_EQ(panel->entries().value(0).phase, "writing");
    // geometry() is relative to the parent, so the comparison holds only while panel and composer
    // share one.
    EXPECT_LT(panel->geometry().bottom(), m_page->findChild<QWidget *>("composer")->geometry().top());
}

// Takes pictures of the cards, of the open dialog and of the dialog after a failed decision.
TEST_F(AgentRequestCardsTest, Gallery)
{
    askForPermission(kOperation, {"once", "session"});
    const QString assignment = oversight().addAssignment({{"source_display_name", "小维"},
                                                          {"target_org_name", "远山贸易"},
                                                          {"approval_manager_id", m_aliceId},
                                                          {"status", "awaiting_approval"}});
    domain().conversations().post(m_directId, m_agentId, "assignment_approval", {{"assignment_id", assignment}});
    openChat({560, 720});
    auto *card = authorizationCard();
    waitUntil([&] { return text(card, "authorization-state") == "待批准"; });
    // An assignment card exists before its record is read, so the picture waits for the record and
    // not just for the card.
    waitUntil([this] {
        const auto cards = m_window->findChildren<AssignmentApprovalCard *>();
        return !cards.isEmpty() && cards[0]->assignment();
    });
    saveScreenshots(*m_window, "agent-request-cards");
    auto *dialog = openDecision(card);
    saveScreenshots(*m_window, "authorization-dialog");
    // The id is read back from the card because the one askForPermission returned was not kept.
    server().faultRoute("POST", "/v1/authorization-requests/" + card->request()->id().toUtf8() + "/decision",
                        standin::Fault::refuse());
    click(buttonNamed(dialog, "本次允许"));
    waitUntil([&] { return !dialog->error().isEmpty(); });
    saveScreenshots(*m_window, "authorization-dialog-retry");
}

} // namespace
} // namespace dravik::test
