// A signed-in user's conversation screen in a shown window, against the stand-in service over TLS with the real
// store: the direct conversation between alice and bob, seeded with numbered messages.
#pragma once

#include "../common/avatar_fixture.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/message_list.h"
#include "ui/chat/message_row.h"
#include "ui/chat/message_window.h"
#include "ui/kit/navigator.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace dravik::test {

class ChatFixture : public AvatarFixture {
protected:
    ~ChatFixture() override;

    // Messages "消息 1" to "消息 count" in the direct conversation, alternating bob and alice.
    void seedMessages(int count);
    // A message of bob's, as the service tells the signed-in client.
    QJsonObject postFromBob(const QString &text, const QString &kind = "text");
    // Signs alice in and opens the direct conversation in a window of the size.
    void openChat(QSize size = {480, 640});
    // Signs the user in and opens the conversation.
    void openConversation(const QString &conversationId, const QString &username = "alice", QSize size = {480, 640});

    // A group of alice's and bob's, to forward to; seeded before openChat().
    QString addGroup(const QString &title = "项目组");
    // The row of the message whose text it is.
    MessageRow &rowWithText(const QString &text) const;
    // Waits until that row shows, its text laid out, and still so once the list has settled: the scroll bar that
    // a long message brings narrows the list, which asks for another width.
    void waitUntilLaidOut(const QString &text) const;
    // A right click on the row's bubble: the options as a menu at the pointer.
    void rightClick(MessageRow &row);
    // Clicks the entry of the menu or the row of the sheet's list on top of the navigator that reads so.
    void choose(const QString &text);
    // The notice shown, "" for none.
    QString notice() const;
    Entry *top() const { return m_navigator->top(); }

    ChatPage &page() const { return *m_page; }
    MessageList &list() const { return m_page->messageList(); }
    QScrollBar &scrollBar() const;
    // The message texts of the rows, in order.
    QStringList rowTexts() const;
    ConversationRecord directConversation() const;
    ConversationRecord listedConversation(const QString &conversationId) const;

    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    QPointer<ChatPage> m_page;
};

} // namespace dravik::test
