#include "agents_fixture.h"

#include "core/agents/secure_forms.h"
#include "ui/agents/credential_input_dialog.h"
#include "ui/agents/secure_input_auto_prompt.h"
#include "ui/agents/secure_input_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"

#include <QVBoxLayout>

namespace dravik::test {
namespace {

class SecureInputAutoPromptTest : public AgentsFixture {
protected:
    // The id of the request whose form is on top: a credential form's or a secure input's.
    QString offered() const
    {
        if (auto *credential = qobject_cast<CredentialInputDialog *>(topDialog()))
            return credential->form().id();
        if (auto *secure = qobject_cast<SecureInputDialog *>(topDialog()))
            return secure->request().id();
        return {};
    }

    // Turns the loop until a form stands on top, or until all is quiet.
    QString nextOffer()
    {
        // Settling first lets the prompt start its work. Otherwise busy() could still be false and
        // the wait would end before anything had begun.
        settle();
        waitUntil([this] { return topDialog() || !prompt().busy(); });
        settle();
        if (!topDialog())
            return {};
        waitUntil([this] { return !offered().isEmpty(); });
        return offered();
    }

    void closeTop()
    {
        // A failed ASSERT returns from this helper alone, and the calling test goes on with its
        // next line.
        ASSERT_TRUE(topDialog());
        topDialog()->finish();
        settle();
    }

    SecureInputAutoPrompt &prompt() const { return *m_window->findChild<SecureInputAutoPrompt *>(); }
    void touchState()
    {
        state().publish();
        settle();
    }
};

TEST_F(SecureInputAutoPromptTest, TheNewestWaitingFormComesFirstAndEachOnlyOnce)
{
    // Request 2 is posted last and is therefore the newest. The expected offers are 2, then 1,
    // then none, although both requests are still unanswered.
    postSecureInput(requestId(1));
    postCredentialForm(credential_schema::kOtp, requestId(2));
    openChat({560, 720});
    EXPECT_EQ(nextOffer(), requestId(2));
    EXPECT_TRUE(qobject_cast<CredentialInputDialog *>(topDialog()));
    closeTop();
    EXPECT_EQ(nextOffer(), requestId(1));
    EXPECT_TRUE(qobject_cast<SecureInputDialog *>(topDialog()));
    closeTop();
    touchState();
    EXPECT_EQ(nextOffer(), QString());
    // Both cards still answer.
    EXPECT_EQ(m_window->findChildren<QWidget *>(QRegularExpression("^(credential|secure)-input-open$")).size(), 2);
}

TEST_F(SecureInputAutoPromptTest, OnlyWellFormedRequestsOfAgentsAreOffered)
{
    // Upper-casing changes nothing in an id made of digits, so its zeros are turned into "A" to
    // bring in capital letters. The other malformed id is cut to 31 characters.
    const QString upper = requestId(3).toUpper().replace('0', 'A');
    const QString shorter = requestId(4).left(31);
    for (const QString &id : {upper, shorter})
        inputs().putSecureInput(m_host.secureInputRequest(id, m_directId));
    postRequest(upper, 1);
    postRequest(shorter, 1);
    // This message has a protocol version but names no request at all.
    domain().conversations().post(m_directId, m_agentId, "secure_input", {{"protocol_version", 1}});
    // Request 5 has a proper id and is known to the service. What rules it out is that its message
    // comes from Bob and not from the agent.
    inputs().putSecureInput(m_host.secureInputRequest(requestId(5), m_directId));
    postRequestAs(m_bobId, requestId(5), 1);
    openChat({560, 720});
    EXPECT_EQ(nextOffer(), QString());
    EXPECT_TRUE(server().logged("GET", ("/v1/secure-inputs/" + requestId(5)).toUtf8()).size() <= 1);
}

TEST_F(SecureInputAutoPromptTest, AFormWaitsForTheWindowToComeToTheForeground)
{
    openChat({560, 720});
    m_platform.lifecycle->setState(Lifecycle::State::Hidden);
    postSecureInput(requestId(6));
    // Once the card is there, the message has surely reached the chat. Without this wait, the
    // empty offer below could just mean that the request had not arrived.
    waitUntil([this] { return m_window->findChild<QWidget *>("secure-input-open"); });
    EXPECT_EQ(nextOffer(), QString());
    // Coming to the foreground must be enough to bring the form up, so the state is not published
    // again here.
    m_platform.lifecycle->setState(Lifecycle::State::Resumed);
    EXPECT_EQ(nextOffer(), requestId(6));
}

TEST_F(SecureInputAutoPromptTest, AFailedFetchIsTriedAgainButAGoneRequestIsPassedOver)
{
    postSecureInput(requestId(7));
    // Its message is newer, but the service no longer knows the request.
    postRequest(requestId(8), 1);
    // The fault covers the route for any id, so in the first round the reads of both requests fail
    // and nothing can be offered.
    server().faultRoute("GET", "/v1/secure-inputs/{id}", standin::Fault::refuse());
    openChat({560, 720});
    EXPECT_EQ(nextOffer(), QString());
    // Shows that the newer request 8 was really asked about, so that the later offer of 7 means it
    // was passed over and not overlooked.
    EXPECT_FALSE(server().logged("GET", ("/v1/secure-inputs/" + requestId(8)).toUtf8()).isEmpty());
    server().clearFaults();
    touchState();
    EXPECT_EQ(nextOffer(), requestId(7));
}

TEST_F(SecureInputAutoPromptTest, RequestsAnsweredElsewhereOrOwnedByAnotherGiveWayToAnOlderOne)
{
    postSecureInput(requestId(9));
    QJsonObject answered = m_host.secureInputRequest(requestId(10), m_directId);
    answered["state"] = "submitted";
    inputs().putSecureInput(answered);
    postRequest(requestId(10), 1);
    // The newest is a credential form for another member of the conversation.
    inputs().putCredentialForm(m_host.credentialForm(credential_schema::kOtp, requestId(13), m_directId, m_bobId));
    postRequest(requestId(13), 2);
    openChat({560, 720});
    // From newest to oldest, 13 belongs to Bob and 10 is already submitted, which leaves 9.
    EXPECT_EQ(nextOffer(), requestId(9));
    // The form for Bob has to be fetched before its owner is known. The logged read shows that it
    // was turned down on its content.
    EXPECT_FALSE(server().logged("GET", ("/v1/credential-inputs/" + requestId(13)).toUtf8()).isEmpty());
}

TEST_F(SecureInputAutoPromptTest, AFormOpenedByItselfClosesWithItsChat)
{
    postSecureInput(requestId(11));
    openChat({560, 720});
    ASSERT_EQ(nextOffer(), requestId(11));
    // The page is deleted directly, without going through the navigator, so the dialog has to
    // notice the end of its chat by itself.
    delete m_page;
    settle();
    EXPECT_FALSE(topDialog());
}

TEST_F(SecureInputAutoPromptTest, AChatWithinAnotherPageOffersToo)
{
    // As in the home page's wide layout: the chat is a part of the page on top, not an entry of its own.
    postSecureInput(requestId(12));
    signIn();
    waitUntil([this] { return state().listsLoaded(); });
    // The window is built by hand because openChat() would not place the chat inside another page.
    // Here the navigator's entry is the home page, and the chat is merely its body.
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_navigator = new Navigator(m_window.get());
    layout->addWidget(m_navigator);
    m_window->resize(900, 700);
    auto *home = new Page("首页");
    m_page = new ChatPage(state(), directConversation());
    home->setBody(m_page);
    m_navigator->open(home);
    m_window->show();
    waitUntil([this] { return !m_page->messageWindow().loading() && !m_page->messageWindow().messages().isEmpty(); });
    EXPECT_EQ(nextOffer(), requestId(12));
}

} // namespace
} // namespace dravik::test
