#include "chat_fixture.h"

#include "ui/chat/message_row.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dravik::test {

ChatFixture::~ChatFixture()
{
    m_window.reset();
    settle();
}

void ChatFixture::seedMessages(int count)
{
    for (int number = 1; number <= count; ++number) {
        const QString sender = number % 2 ? m_bobId : m_aliceId;
        domain().conversations().post(m_directId, sender, "text", {{"text", QString("消息 %1").arg(number)}});
    }
}

QJsonObject ChatFixture::postFromBob(const QString &text)
{
    return domain().conversations().post(m_directId, m_bobId, "text", {{"text", text}});
}

ConversationRecord ChatFixture::directConversation() const
{
    return listedConversation(m_directId);
}

ConversationRecord ChatFixture::listedConversation(const QString &conversationId) const
{
    for (const auto &conversation : const_cast<ChatFixture *>(this)->state().conversations()) {
        if (conversation.id() == conversationId)
            return conversation;
    }
    return ConversationRecord(QJsonObject{{"id", conversationId}});
}

void ChatFixture::openChat(QSize size)
{
    openConversation(m_directId, "alice", size);
}

void ChatFixture::openConversation(const QString &conversationId, const QString &username, QSize size)
{
    signIn(username);
    waitUntil([this] { return state().listsLoaded(); });
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(m_window.get());
    layout->addWidget(m_navigator);
    m_window->resize(size);
    m_page = new ChatPage(state(), listedConversation(conversationId));
    m_navigator->open(m_page);
    m_window->show();
    m_window->activateWindow();
    waitUntil([this] { return QApplication::activeWindow() == m_window.get(); });
    waitUntil([this] { return !m_page->messageWindow().loading(); });
    settle();
}

QScrollBar &ChatFixture::scrollBar() const
{
    return *list().verticalScrollBar();
}

QStringList ChatFixture::rowTexts() const
{
    QStringList texts;
    for (const auto *row : list().rows())
        texts.append(row->data().message.body().text().value_or(QString()));
    return texts;
}

} // namespace dravik::test
