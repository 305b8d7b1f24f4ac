/*
 * Parses small JSON texts into record types and checks what their getters, copies and replies make
 * of missing, mistyped or fractional values. Plain getters fall back to a default, while the
 * require methods throw FormatError for a value of the wrong type. The with methods return changed
 * copies, so several tests compare the copy with the original it came from.
 */
#include "base/errors.h"
#include "base/json.h"
#include "core/records/call_record.h"
#include "core/records/event_record.h"
#include "core/records/member_record.h"
#include "core/records/message_record.h"
#include "core/records/replies.h"

namespace dravik::test {
namespace {

QJsonObject object(const char *text)
{
    return json::parseObject(text);
}

TEST(ConversationRecord, ReadsNumbersLeniently)
{
    // The number is written 12.0 and still reads as 12. The missing read_seq reads as 0, so
    // hasReadSeq() is needed to tell an absent mark from a real 0.
    const ConversationRecord conversation(object(R"({"id":"c1","seq":12.0,"extra":{"kept":true}})"));
    EXPECT_EQ(conversation.seq(), 12);
    EXPECT_EQ(conversation.readSeq(), 0);
    EXPECT_FALSE(conversation.hasReadSeq());
    // A number written as text isn't converted: "12" gives 0, the same as no value. The fraction
    // in the next check is cut off, not rounded, so 7.9 gives 7.
    EXPECT_EQ(ConversationRecord(object(R"({"seq":"12","read_seq":7.9})")).seq(), 0);
    EXPECT_EQ(ConversationRecord(object(R"({"read_seq":7.9})")).readSeq(), 7);
}

TEST(ConversationRecord, RequiresATextIdAndANumericSeqWhenAsked)
{
    // Strict about the type but not about the fraction: 3.5 passes and becomes 3, while the text
    // "1" below throws.
    EXPECT_EQ(ConversationRecord(object(R"({"id":"c1","seq":3.5})")).requireSeq(), 3);
    EXPECT_EQ(MessageRecord(object(R"({"id":"m1"})")).requireId(), "m1");
    EXPECT_THROW(ConversationRecord(object(R"({"id":7,"seq":1})")).requireId(), FormatError);
    EXPECT_THROW(MessageRecord(object(R"({"id":"m1","seq":"1"})")).requireSeq(), FormatError);
    // A null id is refused just as a number is.
    EXPECT_THROW(MemberRecord(object(R"({"id":null})")).requireId(), FormatError);
}

TEST(ConversationRecord, MovesMarksForwardOnlyAndKeepsUnknownKeys)
{
    const ConversationRecord original(object(R"({"id":"c1","seq":5,"read_seq":3,"extra":{"kept":true}})"));
    // Each call returns a new record, so the two raises chain: read_seq goes from 3 to 4 and seq
    // from 5 to 9, and the original keeps its 3.
    const auto raised = original.withReadSeqAtLeast(4).withSeqAtLeast(9);
    EXPECT_EQ(raised.readSeq(), 4);
    EXPECT_EQ(raised.seq(), 9);
    EXPECT_EQ(raised.json().value("extra"), original.json().value("extra"));
    EXPECT_EQ(original.readSeq(), 3);
    // Lower marks change nothing: with 4 and 9 in place, asking for at least 2 and 1 gives an
    // equal record.
    EXPECT_EQ(raised.withReadSeqAtLeast(2).withSeqAtLeast(1), raised);
    // An absent mark is raised even to 0, so the copy says what it knows.
    EXPECT_TRUE(ConversationRecord(object(R"({"id":"c1"})")).withReadSeqAtLeast(0).hasReadSeq());
}

TEST(MessageRecord, TakesTheSentBodyIntoALocalOnlyReply)
{
    const MessageRecord reply(object(R"({"id":"m1","seq":4,"local_only":true,"kind":"text"})"));
    // Taking the body also removes the local_only key itself, not just its value, and the seq of
    // the reply stays.
    const auto kept = reply.withLocalBody(object(R"({"text":"只给自己"})"));
    EXPECT_FALSE(kept.localOnly());
    EXPECT_FALSE(kept.json().contains("local_only"));
    EXPECT_EQ(kept.body().text(), "只给自己");
    EXPECT_EQ(kept.seq(), 4);
}

TEST(MemberRecord, WithoutKindIsNeitherHumanNorAgent)
{
    // The role is read on its own, so a member without a kind can still be an admin.
    const MemberRecord member(object(R"({"id":"u1","role":"admin"})"));
    EXPECT_FALSE(member.isHuman());
    EXPECT_FALSE(member.isAgent());
    EXPECT_TRUE(member.isAdmin());
    // An empty source_agent_id counts as none.
    EXPECT_FALSE(MemberRecord(object(R"({"source_agent_id":""})")).isAssigned());
    EXPECT_TRUE(MemberRecord(object(R"({"source_agent_id":"a9"})")).isAssigned());
}

TEST(MemberPresence, FollowsKindAndKeys)
{
    struct Case {
        const char *member;
        MemberPresence presence;
    };
    // Rows pair a member with the four expected flags in declaration order. Going by these rows, a
    // human or a member without a kind gets at most the first flag. The fourth is set for agents
    // that carry tool_connected or auto_reply_ready, even as null or while offline. The second and
    // third need the agent online and their key true. An "online" that is text counts as false.
    const Case cases[] = {
        {R"({"kind":"human","online":true,"tool_connected":true,"auto_reply_ready":true})",
         {true, false, false, false}},
        {R"({"kind":"agent","online":false,"auto_reply_ready":true})", {false, false, false, true}},
        {R"({"kind":"agent","online":true,"auto_reply_ready":true,"tool_connected":true})", {true, true, true, true}},
        {R"({"kind":"agent","online":true,"tool_connected":null})", {true, false, false, true}},
        {R"({"kind":"agent","online":"yes"})", {false, false, false, false}},
        {R"({"online":true,"tool_connected":true})", {true, false, false, false}},
    };
    for (const auto &[member, presence] : cases)
        EXPECT_EQ(MemberPresence::of(MemberRecord(object(member))), presence) << member;
}

TEST(CallRecord, LocalCopiesChangeOnlyTheirKey)
{
    const CallRecord call(object(R"({"id":"k1","state":"ringing","mode":"video"})"));
    const auto accepting = call.withAcceptRequested(true);
    EXPECT_TRUE(accepting.acceptRequested());
    EXPECT_FALSE(call.acceptRequested());
    // Built on the accepting copy, so the accept request and the mode have to survive the change
    // of state.
    const auto ended = accepting.withState("ended");
    EXPECT_FALSE(ended.isRinging());
    EXPECT_TRUE(ended.isVideo());
    EXPECT_TRUE(ended.acceptRequested());
}

TEST(EventRecord, ConversationChangeFallsBackToTheEventsConversation)
{
    // The data object is empty, so the id comes from the event's own conversation_id; in the next
    // event the id inside data wins, c2 over c1.
    const EventRecord bare(object(R"({"id":4,"type":"conversation.updated","conversation_id":"c1","data":{}})"));
    EXPECT_EQ(bare.conversation().id(), "c1");
    const EventRecord named(
        object(R"({"id":5,"type":"conversation.updated","conversation_id":"c1","data":{"id":"c2","removed":true}})"));
    EXPECT_EQ(named.conversation().id(), "c2");
    EXPECT_TRUE(named.conversation().removed());
    EXPECT_FALSE(named.carriesMessage());
    EXPECT_TRUE(EventRecord(object(R"({"type":"call.recorded"})")).carriesMessage());
}

TEST(EventPageRecord, KeepsTheSentCursorWithoutANextOne)
{
    // Without next_cursor the cursor that was sent comes back, so a caller doesn't jump back to
    // the start; null items do no harm to that.
    EXPECT_EQ(EventPageRecord(object(R"({"items":null})")).nextCursor(40), 40);
    EXPECT_EQ(EventPageRecord(object(R"({"items":[{"id":41},3],"next_cursor":41})")).nextCursor(40), 41);
    // The 3 is no object and is dropped, which leaves one event of two entries.
    EXPECT_EQ(EventPageRecord(object(R"({"items":[{"id":41},3]})")).items().size(), 1);
}

TEST(Replies, ReadTheirFewKeysStrictly)
{
    // The argument is the fallback: 7 comes back when the reply has no read_seq, and the reply's 9
    // wins otherwise.
    EXPECT_EQ(ReadReply(object(R"({})")).readSeq(7), 7);
    EXPECT_EQ(ReadReply(object(R"({"read_seq":9})")).readSeq(7), 9);
    for (const char *on : {R"({"version":1})", R"({"version":1.0})"})
        EXPECT_TRUE(HistoryPolicyReply(object(on)).offersDeviceHistory()) << on;
    // Unlike the seq getters, the version isn't cut to a whole number: 1.5 must not pass as 1, and
    // text doesn't count either.
    for (const char *off : {R"({})", R"({"version":"1"})", R"({"version":2})", R"({"version":1.5})"})
        EXPECT_FALSE(HistoryPolicyReply(object(off)).offersDeviceHistory()) << off;
    // Makes a record from the id alone, already in its final state.
    EXPECT_EQ(CallRecord::ended("k1").state(), "ended");
}

} // namespace
} // namespace dravik::test
