/*
 * Follows the avatar of a direct conversation whose record lacks the other party: it shows the
 * title's initial first, then the peer's name and picture once a lookup has answered. A delay on
 * that request keeps the first stage visible until the test moves the clock. The request log shows
 * that setting the conversation again causes no second lookup.
 */
#include "avatar_fixture.h"

#include "core/state/conversation_operations.h"
#include "ui/common/conversation_avatar.h"
#include "ui/common/person_avatar.h"

namespace dravik::test {
namespace {

using standin::Fault;

class ConversationAvatarTest : public AvatarFixture {
protected:
    qsizetype memberLookups()
    {
        return server().logged("GET", "/v1/conversations/" + m_directId.toUtf8() + "/members").size();
    }
};

TEST_F(ConversationAvatarTest, ShowsTheTitlesInitialUntilThePeerIsKnown)
{
    signIn();
    givePicture(m_bobId, Qt::red);
    server().faultRoute("GET", "/v1/conversations/{conversation}/members", Fault::delayBy(1s));
    // A direct conversation whose record doesn't name the other party: it has to be looked up.
    const ConversationRecord conversation(QJsonObject{{"id", m_directId}, {"kind", "direct"}});
    const QString untitled = state().conversationOperations().conversationTitle(conversation);

    ConversationAvatar avatar(state(), conversation);
    settle();
    EXPECT_EQ(avatar.avatar().member(), std::nullopt);
    EXPECT_EQ(avatar.avatar().shownName(), untitled);
    EXPECT_FALSE(avatar.avatar().showsPicture());

    // The request has to have arrived before the clock moves; a delay begun afterwards would still
    // be waiting for its second.
    waitUntil([&] { return memberLookups() == 1; });
    m_clock.advance(1s);
    waitUntil([&] { return avatar.avatar().member().has_value(); });
    EXPECT_EQ(avatar.avatar().member()->id(), m_bobId);
    EXPECT_EQ(avatar.avatar().shownName(), "周明");
    waitUntil([&] { return near(pixel(render(avatar), {24, 24}), Qt::red); });

    // The same conversation, peer and client: no new lookup.
    avatar.setConversation(conversation);
    // Gives an unwanted lookup time to reach the log before it is counted.
    settle();
    EXPECT_EQ(memberLookups(), 1);
    EXPECT_TRUE(avatar.avatar().member().has_value());

    // A new title shows at once, without a new lookup.
    QJsonObject titled = conversation.json();
    titled.insert("title", "报销事宜");
    titled.insert("session", true);
    const ConversationRecord renamed(titled);
    const QString title = state().conversationOperations().conversationTitle(renamed, avatar.avatar().member());
    // If the title equalled the name already shown, the check below would pass without any change.
    ASSERT_NE(title, "周明");
    avatar.setConversation(renamed);
    EXPECT_EQ(avatar.avatar().shownName(), title);
    EXPECT_EQ(memberLookups(), 1);
}

} // namespace
} // namespace dravik::test
