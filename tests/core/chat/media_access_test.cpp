/*
 * Checks how long a MediaAccess stays valid. It is a snapshot of the session and one conversation,
 * taken from the state; current() reports whether it still holds and check() throws when it
 * doesn't. Raising the access version, hiding the conversation or signing out ends a snapshot for
 * good, and only a new one works afterwards.
 */
#include "../state/session_fixture.h"

#include "core/chat/media_access.h"
#include "core/state/conversation_operations.h"

namespace dravik::test {
namespace {

class MediaAccessTest : public SessionFixture {
protected:
    MediaAccessTest()
    {
        wait(state->initialize());
        signIn(*state);
    }

    StatePointer state = newState();
};

TEST_F(MediaAccessTest, IsCurrentForAListedConversationOfTheSession)
{
    const MediaAccess access(*state, directId);
    EXPECT_TRUE(access.current());
    EXPECT_NO_THROW(access.check());
    EXPECT_EQ(access.api(), state->api());

    // Making a snapshot of an unknown conversation doesn't fail; it is simply not current from the
    // start.
    const MediaAccess unlisted(*state, "no-such-conversation");
    EXPECT_FALSE(unlisted.current());
    try {
        unlisted.check();
        ADD_FAILURE() << "a stale snapshot passed its check";
    } catch (const StateError &error) {
        EXPECT_EQ(error.message(), "当前账号或会话已不可用");
    }
}

TEST_F(MediaAccessTest, ARaisedAccessVersionLeavesItStaleForGood)
{
    const MediaAccess access(*state, directId);
    // Copied before the raise, to show that a copy goes stale along with its source.
    const MediaAccess copy = access; // NOLINT(performance-unnecessary-copy-initialization): the copy is tested
    state->raiseAccessVersion(directId);
    EXPECT_FALSE(copy.current());
    EXPECT_FALSE(access.current());
    EXPECT_TRUE(MediaAccess(*state, directId).current());
}

TEST_F(MediaAccessTest, HidingOrSigningInAgainEndsIt)
{
    const MediaAccess beforeHiding(*state, directId);
    wait(state->conversationOperations().hideConversation(directId));
    EXPECT_FALSE(beforeHiding.current());
    EXPECT_FALSE(MediaAccess(*state, directId).current());
    wait(state->conversationOperations().unhideConversation(directId));
    // The conversation is listed again, yet the old snapshot stays ended.
    EXPECT_FALSE(beforeHiding.current());

    const MediaAccess beforeSignOut(*state, directId);
    ASSERT_TRUE(beforeSignOut.current());
    wait(state->logout());
    EXPECT_FALSE(MediaAccess(*state, directId).current());
    signIn(*state);
    // Same account and same conversation, but a new session, so the old snapshot doesn't come back
    // to life.
    EXPECT_FALSE(beforeSignOut.current());
    EXPECT_TRUE(MediaAccess(*state, directId).current());
}

} // namespace
} // namespace dravik::test
