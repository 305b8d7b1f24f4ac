// The chat of alice, bob and the agent 小维, signed in against the stand-in over TLS, with an agent host on Node's
// own crypto whose forms and requests the stand-in serves. The agent's secure-input messages render as the agents'
// cards, and the dialogs they open stand on the chat's navigator.
#pragma once

#include "../chat/chat_fixture.h"
#include "support/agent_host.h"
#include "ui/kit/dialog.h"

namespace dravik::test {

class AgentsFixture : public ChatFixture {
protected:
    AgentsFixture();

    // The agent's secure_input message for the request; with protocol 2 a credential form.
    QString postRequest(const QString &requestId, int protocol, const QString &title = {});
    QString postRequestAs(const QString &senderId, const QString &requestId, int protocol, const QString &title = {});
    // A pending credential form of alice's, served as the stand-in would, and its message in the chat.
    QJsonObject postCredentialForm(const QString &schema, const QString &requestId);
    QJsonObject postSecureInput(const QString &requestId);

    standin::AgentInputs &inputs() { return m_service.agentInputs(); }
    template <class W>
    W *find(const QString &name) const
    {
        return m_window->findChild<W *>(name);
    }
    // The dialog on top of the navigator, if any.
    Dialog *topDialog() const;
    void click(QWidget *widget);
    void advance(Duration duration);
    // The body of each logged request with the method and path below /v1.
    QList<QByteArray> bodies(const QByteArray &method, const QString &path) const;

    // An id the automatic prompt offers by itself: 32 lower-case hex characters.
    static QString requestId(int number);
    // One it never offers, only its card in the chat.
    static QString cardRequestId(int number);

    AgentHost m_host;
    // Alice's direct conversation with bob.
    QString m_bobConversationId;
};

} // namespace dravik::test
