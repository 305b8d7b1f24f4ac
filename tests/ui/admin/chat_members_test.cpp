/*
 * Checks how the chat page and the members page opened from its menu affect each other: leaving
 * the group removes both, while popping the members page uncovers the same chat.
 */
#include "admin_fixture.h"

#include "ui/admin/group_members_page.h"
#include "ui/chat/chat_page.h"

namespace dravik::test {

namespace {

class ChatMembersTest : public AdminFixture {
protected:
    ChatPage *openChat(const QString &username)
    {
        openWindow(username);
        // Stays a default record if the state doesn't list the group.
        ConversationRecord group;
        for (const auto &listed : state().conversations()) {
            if (listed.id() == m_groupId)
                group = listed;
        }
        return push(new ChatPage(state(), group));
    }
};

TEST_F(ChatMembersTest, LeavingFromTheChatMenuClosesTheChatPage)
{
    // The pointer turns null when the page is destroyed, which is what the test waits for.
    const QPointer<ChatPage> chat = openChat("bob");
    chat->menu("members");
    waitUntil([&] {
        return qobject_cast<GroupMembersPage *>(top()) && !qobject_cast<GroupMembersPage *>(top())->isLoading();
    });
    click(find("leave-group"));
    click(find("dialog-confirm"));
    waitUntil([&] { return !chat; });
    // What remains is the blank page that openWindow put at the bottom.
    EXPECT_EQ(m_navigator->entries().size(), 1);
}

TEST_F(ChatMembersTest, ClosingTheMembersPageKeepsTheChat)
{
    const QPointer<ChatPage> chat = openChat("alice");
    chat->menu("members");
    waitUntil([&] { return qobject_cast<GroupMembersPage *>(top()); });
    EXPECT_EQ(qobject_cast<GroupMembersPage *>(top())->title(), "群聊设置");
    m_navigator->pop();
    settle();
    EXPECT_EQ(top(), chat.data());
}

} // namespace

} // namespace dravik::test
