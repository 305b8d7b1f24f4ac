#include "ui/chat/chat_page.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/home/placeholder_page.h"

namespace dravik {

ChatPage::ChatPage(AppState &state, ConversationRecord conversation, OpenConversation openConversation, QWidget *parent)
    : Page(state.conversationOperations().conversationTitle(conversation), parent)
    , m_state(state)
    , m_conversation(std::move(conversation))
    , m_openConversation(std::move(openConversation))
{
    setObjectName("chat-page");
    setBody(makePlaceholder("消息即将在这里显示", "chat"));
}

void ChatPage::setConversation(ConversationRecord conversation)
{
    m_conversation = std::move(conversation);
    setTitle(m_state.conversationOperations().conversationTitle(m_conversation));
}

} // namespace dravik
