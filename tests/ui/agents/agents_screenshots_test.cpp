#include "agents_fixture.h"

#include "core/agents/secure_forms.h"
#include "support/input.h"
#include "support/screenshots.h"
#include "ui/agents/credential_input_card.h"
#include "ui/agents/credential_input_dialog.h"
#include "ui/agents/secure_field.h"
#include "ui/agents/secure_input_card.h"
#include "ui/agents/secure_input_dialog.h"

namespace dravik::test {
namespace {

// The agents' cards in the chat and the dialogs they open, for a look at 100 and 200 percent.
class AgentsScreenshots : public AgentsFixture {
protected:
    // Settles twenty times, so that work which queues further work gets to run before the picture.
    void save(const QString &name)
    {
        for (int turn = 0; turn < 20; ++turn)
            settle();
        saveScreenshots(*m_window, name);
    }

    // The index counts the cards of this one type and must be in range, since value() gives null
    // beyond the end and the result is used at once.
    template <class Card>
    Dialog *open(const char *button, int index = 0)
    {
        auto cards = m_window->findChildren<Card *>();
        click(cards.value(index)->template findChild<QWidget *>(button));
        waitUntil([this] { return topDialog(); });
        return topDialog();
    }
};

TEST_F(AgentsScreenshots, CardsAndDialogs)
{
    const QJsonObject request = m_host.secureInputRequest(cardRequestId(1), m_directId);
    inputs().putSecureInput(request);
    postRequest(cardRequestId(1), 1, "数据库口令");
    // A request whose state has moved on to consuming, posted without a title, for contrast with
    // the first card.
    QJsonObject consuming = m_host.secureInputRequest(cardRequestId(2), m_directId);
    consuming["state"] = "consuming";
    inputs().putSecureInput(consuming);
    postRequest(cardRequestId(2), 1);
    const QJsonObject pair =
        m_host.credentialForm(credential_schema::kPasswordPair, cardRequestId(3), m_directId, m_aliceId);
    inputs().putCredentialForm(pair);
    postRequest(cardRequestId(3), 2);
    QJsonObject untrusted = m_host.credentialForm(credential_schema::kOtp, cardRequestId(4), m_directId, m_aliceId);
    // The target is changed after the host has built the form, so the dialog ends in an error
    // instead of trusting it.
    untrusted["target"] = "https://changed.example.com";
    inputs().putCredentialForm(untrusted);
    postRequest(cardRequestId(4), 2);
    openChat({560, 760});
    waitUntil([this] { return m_window->findChildren<SecureInputCard *>().size() == 2; });
    save("agents-cards");

    auto *secure = static_cast<SecureInputDialog *>(open<SecureInputCard>("secure-input-open"));
    typeInto(secure->findChild<SecureField *>("secure-input-field")->input(), "secret");
    save("agents-secure-input-dialog");
    // The next open() accepts whatever dialog is on top, so this one has to go first.
    secure->finish();
    settle();

    auto *credential = static_cast<CredentialInputDialog *>(open<CredentialInputCard>("credential-input-open"));
    waitUntil([credential] { return credential->trusted(); });
    typeInto(credential->findChild<SecureField *>("credential-account")->input(), "li@example.com");
    save("agents-credential-dialog");
    credential->finish();
    settle();

    // Index 1 is the form with the changed target.
    auto *failed = static_cast<CredentialInputDialog *>(open<CredentialInputCard>("credential-input-open", 1));
    waitUntil([failed] { return !failed->error().isEmpty(); });
    save("agents-credential-untrusted");
}

} // namespace
} // namespace dravik::test
