/*
 * These tests drive the activity strip and the attachment capabilities strip against the test
 * service, with a clock that moves when a test advances it. A test sets what the service answers,
 * builds the strip for one conversation and waits for the first reply. It then advances the clock
 * to trigger further reads or let entries run out. Entries hold deadlines on the uptime scale, so
 * the expected values are counted from the moment the reply arrived. Faults and refusals are set
 * on the service between reads to separate a lapse from a deliberate emptying.
 */
#include "oversight_fixture.h"

#include "base/time.h"
#include "ui/agents/conversation_strips.h"
#include "ui/kit/label.h"

#include <QVBoxLayout>

namespace dravik::test {
namespace {

class ConversationStripsTest : public OversightFixture {
protected:
    void SetUp() override
    {
        signIn();
        waitUntil([this] { return state().listsLoaded(); });
    }

    // Builds an item that belongs to the test's own conversation and has a textual run id. Items
    // that must break one of these two conditions are therefore written out by hand in the test.
    // With an empty name the key is left out altogether, which exercises the strip's fallback
    // name.
    QJsonObject item(const QString &agent, const QString &run, const QString &phase, const QDateTime &expires,
                     const QString &name = {})
    {
        QJsonObject made{{"conversation_id", m_directId},
                         {"agent_id", agent},
                         {"run_id", run},
                         {"phase", phase},
                         {"expires_at", formatTime(expires)}};
        if (!name.isEmpty())
            made.insert("agent_name", name);
        return made;
    }

    // The path has no "/v1" because requestCount adds it, whereas faultRoute in the tests below
    // takes the full path. The count includes requests that were refused or are still waiting for
    // an answer.
    qsizetype activityReads() { return requestCount("GET", "/conversations/" + m_directId.toUtf8() + "/activity"); }
};

TEST_F(ConversationStripsTest, AnEntryLapsesByTheServicesDeadlineLessTheRequestsTime)
{
    // The service answers after 2 s; its clock then reads 2 s later than when the request was sent.
    const QDateTime answered = now().addSecs(2);
    // Two of these seven items survive as entries. The third replaces the first, because agent and
    // run are the same. The idle one is dropped, the one for a4 has 2 - 2 = 0 s left, one names
    // another conversation, and the last has a number as its run id.
    oversight().setActivity(m_directId, {
                                            item("a1", "r1", "working", answered.addSecs(30), "小维"),
                                            item("a2", "r1", "reading", answered.addSecs(300)),
                                            item("a1", "r1", "writing", answered.addSecs(30), "小维"),
                                            item("a3", "r1", "idle", answered.addSecs(30)),
                                            item("a4", "r1", "working", answered.addSecs(2)),
                                            {{"conversation_id", "elsewhere"},
                                             {"agent_id", "a5"},
                                             {"run_id", "r"},
                                             {"phase", "working"},
                                             {"expires_at", formatTime(answered.addSecs(30))}},
                                            {{"conversation_id", m_directId},
                                             {"agent_id", "a6"},
                                             {"run_id", 7},
                                             {"phase", "working"},
                                             {"expires_at", formatTime(answered.addSecs(30))}},
                                        });
    server().faultRoute("GET", "/v1/conversations/" + m_directId.toUtf8() + "/activity", standin::Fault::delayBy(2s));
    auto *panel = new AgentActivityPanel(state(), m_directId);
    showInWindow(panel, {480, 200});
    // The clock may move only after the request has been logged. Moved earlier, the 2 s would not
    // fall between sending and reply, and nothing would be deducted from the deadlines.
    waitUntil([this] { return activityReads() == 1; });
    m_clock.advance(2s);
    waitUntil([panel] { return !panel->entries().isEmpty(); });
    server().clearFaults();
    const Duration replied = uptime();

    const auto entries = panel->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, "小维");
    EXPECT_EQ(entries[0].phase, "writing") << "a later item of the same run replaces the earlier in its place";
    // The service gave 30 s, and the request's 2 s are taken off: 30 - 2 = 28.
    EXPECT_EQ(entries[0].deadline, replied + 28s);
    EXPECT_EQ(entries[1].name, "数字员工");
    // 300 - 2 = 298 s is cut to the cap of 60 s. The cap comes after the deduction; the other way
    // round this would be 58 s.
    EXPECT_EQ(entries[1].deadline, replied + 60s);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChildren<Label *>("agent-activity-phase").value(0)->text(), "· 正在编写");

    // Without fresh replies the entries lapse on the first tick after their deadlines.
    server().faultRoute("GET", "/v1/conversations/" + m_directId.toUtf8() + "/activity", standin::Fault::stall());
    // At 26 s both deadlines, 28 s and 60 s, are still ahead. The two ticks that follow have to
    // pass 28 s without reaching 60 s, and the last 32 s bring the total past 60 s.
    m_clock.advance(26s);
    settle();
    EXPECT_EQ(panel->entries().size(), 2);
    for (int tick = 0; tick < 2; ++tick) {
        m_clock.advance(AgentActivityPanel::kInterval);
        settle();
    }
    EXPECT_EQ(panel->entries().size(), 1);
    m_clock.advance(32s);
    settle();
    EXPECT_TRUE(panel->entries().isEmpty());
    EXPECT_FALSE(panel->isVisible());
    server().clearFaults();
}

TEST_F(ConversationStripsTest, ARefusalEmptiesTheStripAndAServerErrorLeavesItToLapse)
{
    oversight().setActivity(m_directId, {item("a1", "r1", "searching", now().addSecs(30), "小维")});
    auto *panel = new AgentActivityPanel(state(), m_directId);
    showInWindow(panel, {480, 200});
    waitUntil([panel] { return panel->entries().size() == 1; });

    const QString pattern = "/conversations/{conversation}/activity";
    m_service.refuseNext("GET", pattern, standin::DomainRefusal(500, "broken", "坏了"));
    const auto before = activityReads();
    m_clock.advance(AgentActivityPanel::kInterval);
    // Seeing the request arrive and then settling makes sure the error has been handled. Otherwise
    // the entry would still be there merely because nothing had happened yet.
    waitUntil([&] { return activityReads() > before; });
    settle();
    EXPECT_EQ(panel->entries().size(), 1);

    // The entry was given 30 s, so its disappearance here proves the effect of the refusal only as
    // long as two intervals stay below that.
    m_service.refuseNext("GET", pattern, standin::DomainRefusal::forbidden());
    m_clock.advance(AgentActivityPanel::kInterval);
    waitUntil([panel] { return panel->entries().isEmpty(); });
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ConversationStripsTest, CapabilitiesListTheOtherAgentsAndBothStripsEmptyWhenTheConversationGoes)
{
    oversight().setActivity(m_directId, {item("a1", "r1", "working", now().addSecs(30), "小维")});
    oversight().setCapabilities(m_directId,
                                {
                                    {{"agent_id", m_agentId}, {"file_read", "verified"}, {"vision", "unavailable"}},
                                    {{"agent_id", "agent-2"}, {"file_read", "yes"}, {"vision", "verified"}},
                                });
    // Two of the four members get a line. Alice is marked as an agent here but is the signed-in
    // member herself, so she is left out, and so is Bob. The second agent has no display name and
    // gets the fallback.
    const QList<MemberRecord> members = {
        *state().member(m_agentId),
        MemberRecord(QJsonObject{{"id", "agent-2"}, {"kind", "agent"}}),
        MemberRecord(QJsonObject{{"id", m_aliceId}, {"kind", "agent"}, {"display_name", "林晓"}}),
        *state().member(m_bobId),
    };
    auto *strips = new QWidget;
    auto *column = new QVBoxLayout(strips);
    auto *panel = new AgentActivityPanel(state(), m_directId);
    auto *capabilities = new AttachmentCapabilities(state(), m_directId, members);
    column->addWidget(panel);
    column->addWidget(capabilities);
    showInWindow(strips, {480, 300});
    waitUntil([&] { return panel->isVisible() && capabilities->lines().value(0).contains("已验证"); });
    // "yes" is not a level the strip knows, and it spoils the whole record: the second agent's
    // vision reads as unconfirmed although the service sent "verified".
    EXPECT_EQ(capabilities->lines(),
              (QStringList{"小维：文件读取已验证 · 图片理解不可用", "数字员工：文件读取未确认 · 图片理解未确认"}));
    EXPECT_TRUE(capabilities->isVisible());

    state().markConversationHidden(m_directId, "周明");
    state().publish();
    // Checked without settling first: the strips must hide during publish itself, not at a later
    // tick.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(capabilities->isVisible());
    const auto reads = activityReads();
    m_clock.advance(AgentActivityPanel::kInterval);
    settle();
    EXPECT_EQ(activityReads(), reads) << "a strip whose conversation is hidden asks nothing";
}

} // namespace
} // namespace dravik::test
