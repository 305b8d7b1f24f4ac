#include "call_page_fixture.h"

#include "base/json.h"
#include "support/navigator_window.h"
#include "ui/chat/chat_page.h"
#include "ui/kit/label.h"
#include "ui/kit/page.h"

#include <QApplication>

namespace dravik::test {

CallPageFixture::CallPageFixture()
{
    signIn();
    waitUntil([this] { return state().listsLoaded(); });
    m_window = std::make_unique<QWidget>();
    m_navigator = fillWithNavigator(*m_window);
    m_window->resize(420, 760);
    // A plain page lies at the bottom, so that the navigator still has an entry after a call page
    // has closed.
    m_navigator->open(new Page("会话"));
    m_window->show();
}

CallPageFixture::~CallPageFixture()
{
    // The pages hold a reference to the state, so they go first, while the session still exists.
    // Settling then lets pending work finish.
    m_window.reset();
    settle();
}

QString CallPageFixture::ringFromBob(const QString &mode)
{
    return domain().activity().ring(m_directId, m_bobId, m_aliceId, mode);
}

QString CallPageFixture::ringToBob(const QString &mode)
{
    return domain().activity().ring(m_directId, m_aliceId, m_bobId, mode);
}

void CallPageFixture::bobActs(const QString &callId, const QString &action)
{
    domain().activity().act(callId, m_bobId, action);
}

ChatPage *CallPageFixture::openDirectChat()
{
    // A bare record with just the id stands in if the list does not contain the conversation.
    ConversationRecord conversation(QJsonObject{{"id", m_directId}});
    for (const auto &listed : state().conversations()) {
        if (listed.id() == m_directId)
            conversation = listed;
    }
    auto *chat = new ChatPage(state(), conversation);
    navigator().open(chat);
    return chat;
}

CallPage &CallPageFixture::openCall(const QString &callId)
{
    // The page gets a snapshot of the call as the service has it now. Later changes must reach it
    // through events or its own polls.
    m_page = new CallPage(state(), CallRecord(domain().activity().call(callId)));
    m_navigator->open(m_page);
    settle();
    return *m_page;
}

CallControl *CallPageFixture::control(const QString &name) const
{
    return m_page->findChild<CallControl *>(name);
}

QStringList CallPageFixture::callButtons() const
{
    // The view catches up with the page at the next turn of the loop.
    settle();
    QStringList labels;
    // The names are in screen order, so the result is too: an incoming video call gives 拒绝, 仅语音接听,
    // 视频接听.
    for (const auto *name : {"call-end", "call-accept", "call-video-accept"}) {
        if (const auto *button = control(name); button && button->isVisibleTo(m_page))
            labels.append(button->label());
    }
    if (const auto *back = m_page->findChild<QAbstractButton *>("call-back-to-chat"); back->isVisibleTo(m_page))
        labels.append("返回聊天");
    return labels;
}

// An empty result can mean that the label is missing, hidden or without text.
QString CallPageFixture::shownText(const QString &name) const
{
    settle();
    const auto *label = m_page->findChild<Label *>(name);
    return label && label->isVisibleTo(m_page) ? label->text() : QString();
}

bool CallPageFixture::shown(const QString &name) const
{
    settle();
    const auto *widget = m_page->findChild<QWidget *>(name);
    return widget && widget->isVisibleTo(m_page);
}

void CallPageFixture::click(const QString &name)
{
    settle();
    auto *button = m_page->findChild<QAbstractButton *>(name);
    // These checks leave click() without pressing anything, but they do not end the calling test.
    ASSERT_TRUE(button) << name.toStdString();
    ASSERT_TRUE(button->isVisibleTo(m_page) && button->isEnabled()) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, 10));
}

QStringList CallPageFixture::sentActions(const QString &callId) const
{
    QStringList actions;
    const auto path = "/v1/calls/" + callId.toUtf8() + "/actions";
    // The cast is there because server() cannot be called on a const fixture. The log is merely
    // read.
    for (const auto &request : const_cast<CallPageFixture *>(this)->server().logged("POST", path))
        actions.append(json::parseObject(request.body).value("action").toString());
    return actions;
}

} // namespace dravik::test
