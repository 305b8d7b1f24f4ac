/*
 * Keeps at most one application state alive for a test: start() ends the old run before it makes
 * and initializes the next, while signIn() starts one only when none is running.
 */
#include "signed_in_state.h"

namespace dravik::test {

SignedInStateTest::~SignedInStateTest()
{
    // The state goes while the base fixture, which its deleter points to, still stands.
    stop();
}

void SignedInStateTest::start()
{
    stop();
    m_state = newState();
    wait(m_state->initialize());
}

void SignedInStateTest::signIn(const QString &username)
{
    if (!m_state)
        start();
    SessionFixture::signIn(*m_state, username);
}

void SignedInStateTest::stop()
{
    m_state.reset();
    settle();
}

QStringList SignedInStateTest::serviceTexts(const QString &conversationId)
{
    QStringList texts;
    for (const auto &message : domain().conversations().messages(conversationId))
        texts.append(message.value("body").toObject().value("text").toString());
    return texts;
}

QList<standin::HttpRequest> SignedInStateTest::logged(const QByteArray &method, const QByteArray &path)
{
    return server().logged(method, path);
}

} // namespace dravik::test
