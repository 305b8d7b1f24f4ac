#include "agents_fixture.h"

#include "ui/kit/navigator.h"

#include <QTest>

namespace dravik::test {

// The base constructor has already set m_directId, so the old id is saved before the group's
// replaces it.
AgentsFixture::AgentsFixture()
{
    // The chat fixture opens m_directId: here it is a group of alice, bob and the agent.
    m_bobConversationId = m_directId;
    m_directId = domain().conversations().addGroup(m_aliceId, "小维助手", {m_aliceId, m_bobId, m_agentId});
}

QString AgentsFixture::requestId(int number)
{
    // Zeros fill the hex number up to 32 characters: 26 gives thirty zeros and then 1a.
    return QString("%1").arg(number, 32, 16, QChar('0'));
}

QString AgentsFixture::cardRequestId(int number)
{
    return "card-request-" + QString::number(number);
}

QString AgentsFixture::postRequest(const QString &requestId, int protocol, const QString &title)
{
    return postRequestAs(m_agentId, requestId, protocol, title);
}

QString AgentsFixture::postRequestAs(const QString &senderId, const QString &requestId, int protocol,
                                     const QString &title)
{
    QJsonObject body{{"request_id", requestId}, {"protocol_version", protocol}};
    // An empty title leaves the key out altogether instead of sending an empty string.
    if (!title.isEmpty())
        body.insert("title", title);
    return domain().conversations().post(m_directId, senderId, "secure_input", body).value("id").toString();
}

QJsonObject AgentsFixture::postCredentialForm(const QString &schema, const QString &requestId)
{
    const QJsonObject form = m_host.credentialForm(schema, requestId, m_directId, m_aliceId);
    inputs().putCredentialForm(form);
    postRequest(requestId, 2);
    return form;
}

QJsonObject AgentsFixture::postSecureInput(const QString &requestId)
{
    const QJsonObject request = m_host.secureInputRequest(requestId, m_directId);
    inputs().putSecureInput(request);
    postRequest(requestId, 1, request.value("title").toString());
    return request;
}

Dialog *AgentsFixture::topDialog() const
{
    return qobject_cast<Dialog *>(m_navigator->top());
}

void AgentsFixture::click(QWidget *widget)
{
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(widget);
    // A row that just arrived is shown once the list has laid it out.
    QPointer<QWidget> target = widget;
    // The wait also ends if the widget is deleted meanwhile, which the next assertion then
    // reports.
    waitUntil([target] { return !target || (target->isVisible() && target->isEnabled()); });
    ASSERT_TRUE(target) << "gone before it could be clicked";
    QTest::mouseClick(widget, Qt::LeftButton);
    settle();
}

void AgentsFixture::advance(Duration duration)
{
    m_clock.advance(duration);
    settle();
}

QList<QByteArray> AgentsFixture::bodies(const QByteArray &method, const QString &path) const
{
    QList<QByteArray> found;
    for (const auto &request : const_cast<AgentsFixture *>(this)->server().logged(method, "/v1" + path.toUtf8()))
        found.append(request.body);
    return found;
}

} // namespace dravik::test
