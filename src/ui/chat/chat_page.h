// The conversation screen of one conversation record. The home screen embeds it in its chat pane or opens it as a
// page of its own. Until the chat is built it shows the conversation's title over a calm note.
#pragma once

#include "core/records/conversation_record.h"
#include "ui/kit/page.h"

#include <functional>

namespace dravik {

class AppState;
class Label;

class ChatPage : public Page {
    Q_OBJECT

public:
    // Called with a new conversation that the chat created, such as a further session with the same colleague.
    using OpenConversation = std::function<void(const ConversationRecord &)>;

    ChatPage(AppState &state, ConversationRecord conversation, OpenConversation openConversation = {},
             QWidget *parent = nullptr);

    // A fresher record of the same conversation; the screen keeps its state.
    void setConversation(ConversationRecord conversation);
    const ConversationRecord &conversation() const { return m_conversation; }

private:
    AppState &m_state;
    ConversationRecord m_conversation;
    OpenConversation m_openConversation;
};

} // namespace dravik
