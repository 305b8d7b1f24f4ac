#include "agents_fixture.h"

#include "core/agents/secure_forms.h"
#include "support/input.h"
#include "ui/agents/secure_field.h"
#include "ui/agents/secure_input_card.h"
#include "ui/agents/secure_input_dialog.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"

namespace dravik::test {
namespace {

class SecureInputTest : public AgentsFixture {
protected:
    // Posts the request, opens the chat and gives its card once it has read the request.
    SecureInputCard *showCard(const QJsonObject &request)
    {
        // The request has to be on the service before its message is posted, or the card's first
        // read would not find it.
        inputs().putSecureInput(request);
        const QString id = request.value("id").toString();
        const QString messageId = postRequest(id, 1, request.value("title").toString());
        if (!m_page)
            openChat({560, 720});
        // The card's object name contains the message id, which picks the right card when the chat
        // shows several.
        waitUntil([&] { return find<SecureInputCard>("secure-input-" + messageId); });
        auto *card = find<SecureInputCard>("secure-input-" + messageId);
        // Until the card has its first answer, which arms the next read.
        if (request.value("broker_verified") == true)
            waitUntil([&] { return card->requestState().has_value(); });
        else
            waitUntil([&] { return !server().logged("GET", ("/v1/secure-inputs/" + id).toUtf8()).isEmpty(); });
        settle();
        return card;
    }

    static Button *button(QWidget *within, const char *name) { return within->findChild<Button *>(name); }

    // The click does not open the dialog at once, so the loop turns until one is on top. The wait
    // checks the type that the static cast relies on.
    SecureInputDialog *openDialog(SecureInputCard *card)
    {
        click(button(card, "secure-input-open"));
        waitUntil([this] { return qobject_cast<SecureInputDialog *>(topDialog()); });
        return static_cast<SecureInputDialog *>(topDialog());
    }

    // Gives null when the dialog was built without a field, which the test of a submitted request
    // relies on.
    static SecureField *field(SecureInputDialog *dialog)
    {
        return dialog->findChild<SecureField *>("secure-input-field");
    }
};

TEST_F(SecureInputTest, TheCardFollowsTheRequestUntilItEnds)
{
    const QJsonObject request = m_host.secureInputRequest(cardRequestId(1), m_directId);
    auto *card = showCard(request);
    auto *open = button(card, "secure-input-open");
    EXPECT_EQ(open->label(), "打开安全表单");

    const QList<std::pair<QString, QString>> steps{
        {"submitted", "已提交，等待处理"}, {"consuming", "已领取，等待执行回执"}, {"completed", "已完成"}};
    for (const auto &[state, label] : steps) {
        // The state changes on the service without notice to the client, so the card can learn of
        // it through its own poll alone.
        inputs().setSecureInputState(cardRequestId(1), state);
        // The count is taken before the clock moves, so that one interval must add exactly one
        // read: with 2 reads logged so far, 3 are expected.
        const auto reads = server().logged("GET", ("/v1/secure-inputs/" + cardRequestId(1)).toUtf8()).size();
        advance(SecureInputCard::kPollInterval);
        waitUntil([&] { return open->label() == label; });
        EXPECT_EQ(server().logged("GET", ("/v1/secure-inputs/" + cardRequestId(1)).toUtf8()).size(), reads + 1);
    }
    // A finished request is read no more by itself; the button reads it once more, and opens nothing.
    const auto reads = server().logged("GET", ("/v1/secure-inputs/" + cardRequestId(1)).toUtf8()).size();
    // Three intervals would bring three more reads if the card were still polling after
    // "completed".
    advance(SecureInputCard::kPollInterval * 3);
    EXPECT_EQ(server().logged("GET", ("/v1/secure-inputs/" + cardRequestId(1)).toUtf8()).size(), reads);
    click(open);
    // The button is enabled again once the read that the click started has ended. Counting earlier
    // could miss that read.
    waitUntil([&] { return open->isEnabled(); });
    EXPECT_EQ(server().logged("GET", ("/v1/secure-inputs/" + cardRequestId(1)).toUtf8()).size(), reads + 1);
    EXPECT_FALSE(topDialog());
}

TEST_F(SecureInputTest, AHostTheServiceHasNotVerifiedTakesNoInput)
{
    QJsonObject request = m_host.secureInputRequest(cardRequestId(2), m_directId);
    // The key is removed and not set to false, so the test covers an absent answer: it has to
    // count as not verified.
    request.remove("broker_verified");
    auto *card = showCard(request);
    const auto reads = server().logged("GET", ("/v1/secure-inputs/" + cardRequestId(2)).toUtf8()).size();
    // An unverified request is not polled at all, so two whole intervals add no read. The click
    // below does ask the service again, and then shows the reason in place of a dialog.
    advance(SecureInputCard::kPollInterval * 2);
    EXPECT_EQ(server().logged("GET", ("/v1/secure-inputs/" + cardRequestId(2)).toUtf8()).size(), reads);
    click(button(card, "secure-input-open"));
    waitUntil([&] { return button(card, "secure-input-open")->isEnabled(); });
    EXPECT_EQ(card->findChild<Label *>("secure-input-error")->text(), SecureInputCard::kUnverified);
    EXPECT_EQ(button(card, "secure-input-open")->label(), "打开安全表单");
    EXPECT_FALSE(topDialog());
}

TEST_F(SecureInputTest, TheTypedTextReachesOnlyTheHostAndTheCardShowsTheNewState)
{
    const QJsonObject request = m_host.secureInputRequest(cardRequestId(3), m_directId);
    auto *card = showCard(request);
    auto *dialog = openDialog(card);
    EXPECT_EQ(dialog->title(), "数据库口令");
    // The field has the focus from the start, which lets the test type and press Return without
    // clicking into it first.
    EXPECT_TRUE(field(dialog)->input()->hasFocus());

    // Nothing typed: a line under the field, nothing sent.
    pressOnFocus(Qt::Key_Return);
    EXPECT_EQ(field(dialog)->error(), SecureInputDialog::kEmpty);
    typeIntoFocus("库口令 s3cret");
    pressOnFocus(Qt::Key_Return);
    // After the dialog has gone, the card is still busy catching up with the request. Its label is
    // worth checking once the button is enabled again.
    waitUntil([&] { return !topDialog() && button(card, "secure-input-open")->isEnabled(); });
    EXPECT_EQ(button(card, "secure-input-open")->label(), "已提交，等待处理");
    const QByteArray sent = inputs().submission(cardRequestId(3));
    EXPECT_EQ(m_host.openSecureInput(json::parseObject(sent), request), "库口令 s3cret");
    // The search uses the ASCII part of the text because it would stand unchanged in plain JSON,
    // whereas the Chinese part could also be written as escapes.
    EXPECT_FALSE(sent.contains("s3cret"));
}

TEST_F(SecureInputTest, ARetryAfterAFailedPostSendsTheSameSealedBody)
{
    const QJsonObject request = m_host.secureInputRequest(cardRequestId(4), m_directId);
    auto *dialog = openDialog(showCard(request));
    typeInto(field(dialog)->input(), "one time");
    server().faultRoute("POST", "/v1/secure-inputs/{id}/submit", standin::Fault::commitThenDrop());
    click(button(dialog, "secure-input-submit"));
    waitUntil([dialog] { return !dialog->error().isEmpty(); });
    EXPECT_EQ(dialog->error(), SecureInputDialog::kSubmitError);
    // Once the text is sealed, the field is emptied and disabled. From then on the dialog can
    // repeat its sealed body, but the user can no longer change what it contains.
    EXPECT_TRUE(field(dialog)->text().isEmpty());
    EXPECT_FALSE(field(dialog)->isEnabled());
    EXPECT_EQ(button(dialog, "secure-input-submit")->label(), SecureInputDialog::kRetry);

    server().clearFaults();
    click(button(dialog, "secure-input-submit"));
    waitUntil([this] { return !topDialog(); });
    const auto sent = bodies("POST", "/secure-inputs/" + cardRequestId(4) + "/submit");
    ASSERT_EQ(sent.size(), 2);
    // Equal bodies show that the retry reuses the sealed body. The field is empty by then, so
    // sealing again could not give back the typed text.
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(m_host.openSecureInput(json::parseObject(sent[1]), request), "one time");
}

TEST_F(SecureInputTest, ASubmittedRequestCanOnlyBeWithdrawn)
{
    QJsonObject request = m_host.secureInputRequest(cardRequestId(5), m_directId);
    request["state"] = "submitted";
    auto *card = showCard(request);
    auto *dialog = openDialog(card);
    // The field and the submit button must be absent from the dialog altogether. Hidden ones would
    // still be found here and fail the test.
    EXPECT_FALSE(field(dialog));
    EXPECT_FALSE(button(dialog, "secure-input-submit"));
    EXPECT_EQ(dialog->findChild<Label *>("secure-input-state")->text(), "已提交，等待处理");

    // The first withdrawal is made to fail, to show that the dialog stays open with its error and
    // that the same button works as the retry.
    server().faultRoute("POST", "/v1/secure-inputs/{id}/cancel", standin::Fault::refuse());
    click(button(dialog, "secure-input-cancel"));
    waitUntil([dialog] { return !dialog->error().isEmpty(); });
    EXPECT_EQ(dialog->error(), SecureInputDialog::kCancelError);
    server().clearFaults();
    click(button(dialog, "secure-input-cancel"));
    waitUntil([this] { return !topDialog(); });
    // Takes the last logged body, because the failed attempt may be in the log as well.
    EXPECT_EQ(bodies("POST", "/secure-inputs/" + cardRequestId(5) + "/cancel").last(), "{}");
    waitUntil([&] { return button(card, "secure-input-open")->isEnabled(); });
    EXPECT_EQ(button(card, "secure-input-open")->label(), "已撤销");
}

TEST_F(SecureInputTest, HidingTheConversationClosesTheDialogAndDropsTheText)
{
    auto *dialog = openDialog(showCard(m_host.secureInputRequest(cardRequestId(6), m_directId)));
    // Hiding the conversation may destroy the dialog together with its field. The guarded pointer
    // turns null in that case, and the check below accepts either a destroyed field or an emptied
    // one.
    QPointer<SecureField> typed = field(dialog);
    typeInto(typed->input(), "half typed");
    state().markConversationHidden(m_directId, "小维助手");
    state().publish();
    settle();
    EXPECT_FALSE(topDialog());
    EXPECT_TRUE(!typed || typed->text().isEmpty());
    EXPECT_TRUE(bodies("POST", "/secure-inputs/" + cardRequestId(6) + "/submit").isEmpty());
}

TEST_F(SecureInputTest, StateLabels)
{
    // A request with no known state and one with an unfamiliar state such as "odd" get the same
    // label as a pending one, so the button still invites the user to open the form.
    const QList<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, "打开安全表单"}, {"pending", "打开安全表单"}, {"odd", "打开安全表单"},
        {"failed", "执行失败"},         {"cancelled", "已撤销"},     {"expired", "已过期"},
    };
    for (const auto &[state, label] : cases)
        EXPECT_EQ(secureStateLabel(state), label);
}

} // namespace
} // namespace dravik::test
