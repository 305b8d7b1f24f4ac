/*
 * These tests follow a credential form from its card in the chat to the sealed answer that the
 * service stores. Pressing the card fetches the form, and the dialog offers fields once the form
 * has passed its checks against the trust record. What is typed is sealed and posted, and the
 * test's host opens the stored body to compare the plaintext. Other tests break the form, its
 * binding, its expiry or the connection, and check that no field is offered, that typed text is
 * cleared, or that a retry repeats the same body. Cards stay in the chat after use, so tests with
 * several forms must pick the right one.
 */
#include "agents_fixture.h"

#include "core/agents/secure_forms.h"
#include "support/input.h"
#include "ui/agents/credential_input_card.h"
#include "ui/agents/credential_input_dialog.h"
#include "ui/agents/secure_field.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/toggles.h"

#include <QLineEdit>

namespace dravik::test {
namespace {

class CredentialInputTest : public AgentsFixture {
protected:
    // Opens the chat, presses the form's card and waits until the dialog has checked the form.
    CredentialInputDialog *openForm(const QString &messageRequestId)
    {
        // A second call within one test reuses the open chat, as when a form is opened again after
        // its dialog was closed.
        if (!m_page)
            openChat({560, 720});
        // Takes the first card found in the window, so a test using this helper should have posted
        // just one form. The id serves the failure message and does not select the card.
        auto *card = m_window->findChild<CredentialInputCard *>();
        EXPECT_TRUE(card) << messageRequestId.toStdString();
        if (!card)
            return nullptr;
        click(card->findChild<QWidget *>("credential-input-open"));
        waitUntil([this] { return qobject_cast<CredentialInputDialog *>(topDialog()); });
        auto *dialog = static_cast<CredentialInputDialog *>(topDialog());
        // The wait ends on success and on error alike, so callers still have to check trusted()
        // before they touch the fields.
        waitUntil([dialog] { return dialog->trusted() || !dialog->error().isEmpty(); });
        return dialog;
    }

    // Null when the dialog has no such field, which is how a test sees that a schema asks for no
    // account.
    static SecureField *field(CredentialInputDialog *dialog, const char *name)
    {
        return dialog->findChild<SecureField *>(name);
    }

    // Looks at visibility rather than existence: a dialog may have built its widgets and kept them
    // hidden. The submit button and the save box count as input too.
    static bool offersInput(CredentialInputDialog *dialog)
    {
        for (const char *name : {"credential-account", "credential-secret", "credential-submit", "credential-save"}) {
            auto *widget = dialog->findChild<QWidget *>(name);
            if (widget && widget->isVisible())
                return true;
        }
        return false;
    }

    QString statusText(CredentialInputDialog *dialog) const
    {
        return dialog->findChild<Label *>("credential-status")->text();
    }
};

TEST_F(CredentialInputTest, EachSchemaSealsWhatWasTypedForTheHostAlone)
{
    // An empty account means that the schema has no account field. The plaintext is compared as
    // exact text, so key order and escaping matter as well: a typed quotation mark must arrive as
    // \" while 维 stays as it is.
    struct Case {
        QString schema;
        QString account;
        QString secret;
        bool save;
        QString plaintext;
    };
    const QList<Case> cases{
        {credential_schema::kPasswordPair, "li@example.com", "pw 维\"1", true,
         R"({"username":"li@example.com","password":"pw 维\"1","save_connection":true})"},
        {credential_schema::kApiKey, {}, "sk-live-1", true, R"({"value":"sk-live-1","save_connection":true})"},
        {credential_schema::kOtp, {}, "123456", false, R"({"value":"123456"})"},
    };
    int number = 0;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.schema.toStdString());
        const QString id = cardRequestId(++number);
        const QJsonObject form = postCredentialForm(each.schema, id);
        // The first form is posted before the chat opens, the later ones arrive while it is shown.
        // Waiting until the number of cards equals the round makes sure that there is an unopened
        // card to find.
        if (m_page)
            waitUntil([&] { return m_window->findChildren<CredentialInputCard *>().size() == number; });
        else
            openChat({560, 720});
        auto cards = m_window->findChildren<CredentialInputCard *>();
        // Cards of earlier rounds remain, so each one is marked with a "seen" property when it is
        // used, and the search takes a card without that mark. The order in which findChildren
        // returns them then does not matter.
        auto *card = *std::find_if(cards.begin(), cards.end(), [&](QWidget *widget) {
            return widget->objectName().startsWith("credential-input-") && widget->property("seen").isNull();
        });
        card->setProperty("seen", true);
        click(card->findChild<QWidget *>("credential-input-open"));
        waitUntil([this] { return qobject_cast<CredentialInputDialog *>(topDialog()); });
        auto *dialog = static_cast<CredentialInputDialog *>(topDialog());
        waitUntil([dialog] { return dialog->trusted(); });
        EXPECT_EQ(statusText(dialog), CredentialInputDialog::kVerified);

        auto *account = field(dialog, "credential-account");
        EXPECT_EQ(account != nullptr, !each.account.isEmpty());
        auto *save = dialog->findChild<CheckBox *>("credential-save");
        EXPECT_EQ(save != nullptr, each.schema != credential_schema::kOtp);
        if (save && each.save)
            click(save);
        // The account and password go by keyboard alone: Enter leads from one field to the next and submits.
        if (account) {
            // One click gives the account field the focus. Return then has to move it to the
            // password, and a second Return there submits. Schemas without an account use the
            // submit button instead.
            click(account->input());
            typeIntoFocus(each.account);
            pressOnFocus(Qt::Key_Return);
            EXPECT_TRUE(field(dialog, "credential-secret")->input()->hasFocus());
        }
        typeInto(field(dialog, "credential-secret")->input(), each.secret);
        EXPECT_EQ(field(dialog, "credential-secret")->input()->echoMode(), QLineEdit::Password);
        if (account)
            pressOnFocus(Qt::Key_Return);
        else
            click(dialog->findChild<QWidget *>("credential-submit"));
        // Both conditions are needed: the service has stored the answer, and the dialog has closed
        // in response.
        waitUntil([&] { return !inputs().submission(id).isEmpty() && !topDialog(); });

        const QJsonObject sealed = json::parseObject(inputs().submission(id));
        // The host needs the form as well as the sealed body to open it, so this also shows that
        // the answer was sealed for this particular form.
        EXPECT_EQ(m_host.openCredential(sealed, form), each.plaintext);
        EXPECT_FALSE(inputs().submission(id).contains(each.secret.toUtf8()));
    }
}

TEST_F(CredentialInputTest, AFormThatFailsItsChecksOffersNothingToTypeInto)
{
    struct Case {
        QString name;
        // Applied after the form has been signed and the trust derived from it, so everything
        // except the change still fits together.
        std::function<void(QJsonObject &form, QJsonObject &trust)> change;
    };
    const QList<Case> cases{
        {"a signed field changed", [](QJsonObject &form, QJsonObject &) { form["target"] = "https://evil.example"; }},
        {"a wrong fingerprint",
         [](QJsonObject &form, QJsonObject &trust) {
             form["fingerprint"] = QString(64, 'f');
             trust["fingerprint"] = QString(64, 'f');
         }},
        {"lax Base64",
         [](QJsonObject &form, QJsonObject &) { form["signature"] = form["signature"].toString().chopped(2); }},
        {"a trust of another key version", [](QJsonObject &, QJsonObject &trust) { trust["key_version"] = 4; }},
        {"a trust by another authority", [](QJsonObject &, QJsonObject &trust) { trust["authority"] = "self"; }},
        {"a trust for another owner", [](QJsonObject &, QJsonObject &trust) { trust["owner_id"] = "someone"; }},
    };
    openChat({560, 720});
    int number = 0;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        const QString id = cardRequestId(++number);
        QJsonObject form = m_host.credentialForm(credential_schema::kPasswordPair, id, m_directId, m_aliceId);
        QJsonObject trust = standin::AgentInputs::trustFor(form);
        each.change(form, trust);
        inputs().putCredentialForm(form, trust);
        const QString messageId = postRequest(id, 2);
        // The card is looked up by its message id because the cards of earlier cases are still in
        // the chat.
        waitUntil([&] { return find<CredentialInputCard>("credential-input-" + messageId); });
        click(
            find<CredentialInputCard>("credential-input-" + messageId)->findChild<QWidget *>("credential-input-open"));
        waitUntil([this] { return qobject_cast<CredentialInputDialog *>(topDialog()); });
        auto *dialog = static_cast<CredentialInputDialog *>(topDialog());
        waitUntil([dialog] { return !dialog->error().isEmpty(); });
        // Each case must give the same error, and the status must still say that the check is
        // running, never that it succeeded.
        EXPECT_EQ(dialog->error(), CredentialInputDialog::kPairingError);
        EXPECT_EQ(statusText(dialog), CredentialInputDialog::kVerifying);
        EXPECT_FALSE(offersInput(dialog));
        // Closing the dialog here keeps the next round's wait from being satisfied by this round's
        // dialog.
        click(dialog->findChild<QWidget *>("credential-close"));
        EXPECT_FALSE(topDialog());
    }
}

TEST_F(CredentialInputTest, AnExpiredFormClosesWithoutOfferingAField)
{
    QJsonObject form = m_host.credentialForm(credential_schema::kApiKey, cardRequestId(11), m_directId, m_aliceId);
    form["expires_unix"] = m_clock.now().toSecsSinceEpoch() - 1;
    // The form is signed again after the change, so its signature is valid and the expiry, one
    // second in the past, is the one reason to turn it down.
    inputs().putCredentialForm(m_host.sign(form));
    postRequest(cardRequestId(11), 2);
    openChat({560, 720});
    auto *card = m_window->findChild<CredentialInputCard *>();
    click(card->findChild<QWidget *>("credential-input-open"));
    // The dialog can open and close again between two looks, so the card no longer being busy also
    // ends the wait.
    waitUntil([&] { return topDialog() || !card->busy(); });
    EXPECT_FALSE(server().logged("GET", ("/v1/credential-inputs/" + cardRequestId(11)).toUtf8()).isEmpty());
    // It may already have closed at a change of the state; if not, it offers nothing and the next tick closes it.
    if (auto *dialog = qobject_cast<CredentialInputDialog *>(topDialog()))
        EXPECT_FALSE(offersInput(dialog));
    advance(CredentialInputDialog::kExpiryTick);
    EXPECT_FALSE(topDialog());
    // The expiry is checked before the trust is asked for, so an expired form costs one request,
    // not two.
    EXPECT_TRUE(server().logged("GET", ("/v1/credential-inputs/" + cardRequestId(11) + "/trust").toUtf8()).isEmpty());
}

TEST_F(CredentialInputTest, ARetryAfterAFailedPostSendsTheSameBytes)
{
    const QString id = cardRequestId(7);
    const QJsonObject form = postCredentialForm(credential_schema::kPasswordPair, id);
    auto *dialog = openForm(id);
    ASSERT_TRUE(dialog && dialog->trusted());
    // Without an account, or without a password, nothing is sealed or sent, and nothing is said.
    typeInto(field(dialog, "credential-secret")->input(), "hunter2");
    click(dialog->findChild<QWidget *>("credential-submit"));
    // Clears the password alone. The account typed next stays in place, so typing the password
    // again further down completes the form.
    field(dialog, "credential-secret")->clear();
    typeInto(field(dialog, "credential-account")->input(), "li");
    click(dialog->findChild<QWidget *>("credential-submit"));
    EXPECT_FALSE(dialog->hasSealedBody());
    EXPECT_TRUE(dialog->error().isEmpty());
    EXPECT_TRUE(bodies("POST", "/credential-inputs/" + id + "/submit").isEmpty());
    typeInto(field(dialog, "credential-secret")->input(), "hunter2");

    // The service takes the answer, but the answer to the client is lost.
    server().faultRoute("POST", "/v1/credential-inputs/{id}/submit", standin::Fault::commitThenDrop());
    click(dialog->findChild<QWidget *>("credential-submit"));
    waitUntil([dialog] { return !dialog->error().isEmpty(); });
    EXPECT_EQ(dialog->error(), CredentialInputDialog::kSubmitError);
    // The sealed body is now the sole copy of the answer: the fields are emptied and disabled, so
    // nothing can be sealed anew and the retry depends on what was kept.
    EXPECT_TRUE(dialog->hasSealedBody());
    for (const char *name : {"credential-account", "credential-secret"}) {
        EXPECT_TRUE(field(dialog, name)->text().isEmpty()) << name;
        EXPECT_FALSE(field(dialog, name)->isEnabled()) << name;
    }
    EXPECT_FALSE(dialog->findChild<CheckBox *>("credential-save")->isEnabled());
    auto *submit = dialog->findChild<Button *>("credential-submit");
    EXPECT_EQ(submit->label(), CredentialInputDialog::kRetry);

    // Without this the answer to the retry would be lost as well and the dialog would stay open.
    server().clearFaults();
    click(submit);
    waitUntil([this] { return !topDialog(); });
    const auto sent = bodies("POST", "/credential-inputs/" + id + "/submit");
    ASSERT_EQ(sent.size(), 2);
    // Two requests arrived although the first was already stored. Equal bytes show that the kept
    // body was sent again.
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(m_host.openCredential(json::parseObject(sent[1]), form),
              R"({"username":"li","password":"hunter2","save_connection":false})");
}

TEST_F(CredentialInputTest, ItClosesAndForgetsWhatWasTypedWhenTheFormExpires)
{
    const QString id = cardRequestId(8);
    const QJsonObject form = postCredentialForm(credential_schema::kApiKey, id);
    auto *dialog = openForm(id);
    ASSERT_TRUE(dialog && dialog->trusted());
    // The field may be deleted along with the dialog. A QPointer turns null then, so the check at
    // the end can accept either a deleted field or an empty one.
    QPointer<SecureField> secret = field(dialog, "credential-secret");
    typeInto(secret->input(), "sk-typed");

    const qint64 leftMs = form.value("expires_unix").toInteger() * 1000 - m_clock.now().toMSecsSinceEpoch();
    // Stops 1.5 s before the expiry, where the text must still be there. The two steps of 1 s then
    // lead to 0.5 s before it and 0.5 s past it.
    advance(std::chrono::milliseconds(leftMs - 1500));
    EXPECT_EQ(topDialog(), dialog);
    EXPECT_EQ(secret->text(), "sk-typed");
    advance(1s);
    advance(1s);
    EXPECT_FALSE(topDialog());
    settle();
    EXPECT_TRUE(!secret || secret->text().isEmpty());
}

TEST_F(CredentialInputTest, SigningOutOrSwitchingClosesTheDialog)
{
    const QString id = cardRequestId(9);
    postCredentialForm(credential_schema::kOtp, id);
    auto *dialog = openForm(id);
    ASSERT_TRUE(dialog && dialog->trusted());
    typeInto(field(dialog, "credential-secret")->input(), "99");
    // A new access version of the conversation stands for an organization switch: the opener's context is stale.
    state().raiseAccessVersion(m_directId);
    state().publish();
    settle();
    EXPECT_FALSE(topDialog());

    // Pressed again, the card opens it in the new context, which a sign-out ends.
    dialog = openForm(id);
    ASSERT_TRUE(dialog && dialog->trusted());
    QPointer<SecureField> secret = field(dialog, "credential-secret");
    typeInto(secret->input(), "77");
    signOut();
    settle();
    EXPECT_FALSE(topDialog());
    EXPECT_TRUE(!secret || secret->text().isEmpty());
}

TEST_F(CredentialInputTest, AFormOfAnotherOwnerOrConversationOpensNothing)
{
    openChat({560, 720});
    // Both forms come from the real host and arrive in Alice's chat. The first belongs to Bob, the
    // second to another conversation, so a valid signature alone must not be enough to open a
    // dialog.
    const QList<std::pair<QString, QString>> cases{{m_directId, m_bobId}, {m_bobConversationId, m_aliceId}};
    int number = 0;
    for (const auto &[conversationId, ownerId] : cases) {
        const QString id = cardRequestId(++number);
        inputs().putCredentialForm(m_host.credentialForm(credential_schema::kOtp, id, conversationId, ownerId));
        const QString messageId = postRequest(id, 2);
        waitUntil([&] { return find<CredentialInputCard>("credential-input-" + messageId); });
        click(
            find<CredentialInputCard>("credential-input-" + messageId)->findChild<QWidget *>("credential-input-open"));
        // Waiting for the fetch and then settling gives the absence of a dialog some meaning. No
        // notice may appear either, unlike when the fetch itself fails.
        waitUntil([&] { return !server().logged("GET", ("/v1/credential-inputs/" + id).toUtf8()).isEmpty(); });
        settle();
        EXPECT_FALSE(topDialog());
        EXPECT_FALSE(m_navigator->notices().isShowing());
    }
}

TEST_F(CredentialInputTest, AFormThatCannotBeFetchedShowsANotice)
{
    const QString id = cardRequestId(10);
    // Posts the message without putting a form on the service, so the card appears but its fetch
    // finds nothing.
    postRequest(id, 2);
    openChat({560, 720});
    click(m_window->findChild<CredentialInputCard *>()->findChild<QWidget *>("credential-input-open"));
    waitUntil([this] { return m_navigator->notices().isShowing(); });
    EXPECT_EQ(m_navigator->notices().text(), CredentialInputCard::kUnavailable);
    EXPECT_FALSE(topDialog());
}

} // namespace
} // namespace dravik::test
