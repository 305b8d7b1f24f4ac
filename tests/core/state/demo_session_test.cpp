// The demo as the client meets it: a client that finds the demo's session in its secure storage, as ./run leaves it
// there, starts signed in to the demo, and an agent's answer reaches it through the event sync.
#include "base/json.h"
#include "session_fixture.h"
#include "support/service/demo_organization.h"

namespace dravik::test {
namespace {

class DemoSessionTest : public SessionFixture {
protected:
    standin::DemoOrganization demo = standin::seedDemoOrganization(domain());
};

TEST_F(DemoSessionTest, StartsSignedInToTheDemoAndSeesAnAgentAnswer)
{
    const auto token = domain().directory().issueToken(demo.userId);
    platform.storage->values.insert("session", OrderedJson{{"server", service.address()}, {"token", token}}.text());
    auto state = newState();
    wait(state->initialize());
    ASSERT_TRUE(state->signedIn());
    EXPECT_EQ(state->userId(), demo.userId);
    EXPECT_EQ(state->conversations().size(), domain().conversations().listFor(demo.userId).size());
    int unread = 0;
    for (const auto count : state->unreadCounts())
        unread += count;
    EXPECT_GT(unread, 0);

    // Written to from another device of the same person, the agent answers everyone of the conversation.
    const auto agentId = demo.agentIds.first();
    const auto direct =
        domain().conversations().open(demo.userId, "direct", {agentId}, std::nullopt, false).value("id").toString();
    domain().conversations().post(direct, demo.userId, "text", {{"text", "明天的会议改到几点？"}});
    clock.advance(standin::AgentReplies::kThinkingTime);
    waitUntil([&] { return state->latestMessages().value(direct).senderId() == agentId; });
}

} // namespace
} // namespace dravik::test
