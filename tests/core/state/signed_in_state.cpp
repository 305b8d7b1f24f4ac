#include "signed_in_state.h"

namespace dravik::test {

SignedInStateTest::~SignedInStateTest()
{
    stop();
    m_clients.clear();
    settle();
}

void SignedInStateTest::start()
{
    stop();
    m_state = newState();
    m_state->setApiFactory([this](const QString &server) {
        m_clients.append(std::make_shared<Api>(server));
        return m_clients.last();
    });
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
    if (!m_state)
        return;
    if (const auto store = m_state->store())
        wait(settled(store->close()));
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
