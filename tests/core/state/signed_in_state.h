// The session fixture with one application state that a test can stop and start again, as closing and reopening
// the application does, and a look at what the service holds.
#pragma once

#include "session_fixture.h"

namespace dravik::test {

class SignedInStateTest : public SessionFixture {
protected:
    ~SignedInStateTest() override;

    // A new run of the application: a fresh state that restores the stored session, if any.
    void start();
    void signIn(const QString &username = "alice");
    // Ends the run without signing out.
    void stop();

    AppState &state() { return *m_state; }
    LocalStore &store() { return *m_state->store(); }
    // What the service holds of a conversation's messages, as texts, in order.
    QStringList serviceTexts(const QString &conversationId);
    QList<standin::HttpRequest> logged(const QByteArray &method, const QByteArray &path);

private:
    StatePointer m_state{nullptr, Quieting{this}};
};

} // namespace dravik::test
