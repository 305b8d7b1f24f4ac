/*
 * Checks the way from typing a mention to putting a member in: the query is found in the text
 * before the caret, matched against the members' names, and replaced by the chosen name. Each step
 * is called on its own with literal values, so no state passes between the tests. Positions are
 * QString offsets, counted from 0.
 */
#include "base/json.h"
#include "core/chat/mention_query.h"

namespace dravik::test {
namespace {

MemberRecord member(const char *json)
{
    return MemberRecord(json::parseObject(json));
}

struct QueryCase {
    QString text;
    qsizetype selectionStart;
    qsizetype selectionEnd;
    MentionQuery expected;
};

TEST(MentionQueryTest, OpensOnlyWithinReachOfTheLastSignBeforeACollapsedCaret)
{
    const QString thirtyOne(31, u'a');
    // The reach is 31 code units after the sign: with 31 letters and the caret at 32 the query
    // opens, with one letter more it doesn't. In "@a @b" the last sign counts, giving start 3 and
    // query "b". A caret at 99 acts like one at the end, while -1 gives {}, the value for no open
    // mention.
    const QueryCase cases[] = {
        {"@", 1, 1, {0, ""}},
        {"hi @li", 6, 6, {3, "li"}},
        {"@a @b", 5, 5, {3, "b"}},
        {"@ab", 2, 2, {0, "a"}},
        {"@" + thirtyOne, 32, 32, {0, thirtyOne}},
        {"@" + thirtyOne + "b", 33, 33, {}},
        {"@a\nb", 4, 4, {}},
        {"@ab", 1, 3, {}},
        {"@ab", -1, -1, {}},
        {"ab@", 0, 0, {}},
        {"no sign", 7, 7, {}},
        {"@ab", 99, 99, {0, "ab"}},
        // Code units, not characters: an emoji counts two.
        {"@😀😀", 5, 5, {0, "😀😀"}},
    };
    for (const QueryCase &c : cases)
        EXPECT_EQ(findMentionQuery(c.text, c.selectionStart, c.selectionEnd), c.expected) << c.text.toStdString();
}

TEST(MentionQueryTest, ChoosingReplacesOnlyTheSignAndItsQueryWhereverTheCaretIs)
{
    const MemberRecord li = member(R"({"id":"u2","display_name":"李雷"})");
    const MentionQuery mention{3, "li"};

    // The caret right after the query.
    TextEditing typed{.text = "hi @li there", .selectionStart = 6, .selectionEnd = 6};
    // The query covers offsets 3 to 5 and gives way to "@李雷 ", four units, so the caret lands on 3
    // + 4 = 7. The text's own space stays behind the added one, hence the two spaces.
    EXPECT_EQ(replaceMention(typed, mention, li),
              (TextEditing{.text = "hi @李雷  there", .selectionStart = 7, .selectionEnd = 7}));

    // The caret moved to the end, or before the sign, without a change of text: the words around stay.
    for (const qsizetype caret : {qsizetype(12), qsizetype(1)}) {
        TextEditing moved{.text = "hi @li there", .selectionStart = caret, .selectionEnd = caret};
        EXPECT_EQ(replaceMention(moved, mention, li).text, "hi @李雷  there");
    }

    // The text no longer has the query at that place: nothing is replaced.
    TextEditing changed{.text = "hi there", .selectionStart = 2, .selectionEnd = 2};
    EXPECT_EQ(replaceMention(changed, mention, li), changed);
    EXPECT_EQ(replaceMention(typed, {}, li), typed);
}

TEST(MentionQueryTest, AMemberWithoutANameIsPutInAsMember)
{
    const TextEditing typed{.text = "@", .selectionStart = 1, .selectionEnd = 1};
    EXPECT_EQ(replaceMention(typed, {0, ""}, member(R"({"id":"u3"})")),
              (TextEditing{.text = "@成员 ", .selectionStart = 4, .selectionEnd = 4}));
}

TEST(MentionQueryTest, MatchesOtherMembersByNameIgnoringCaseAndLabelsTheirRole)
{
    const QList<MemberRecord> members = {
        member(R"({"id":"me","display_name":"Anna"})"),
        member(R"({"id":"u1","display_name":"Hannah","role":"admin"})"),
        member(R"({"id":"u2","display_name":"李雷"})"),
        member(R"({"id":"u3"})"),
    };
    const auto ids = [](const QList<MemberRecord> &list) {
        QStringList result;
        for (const MemberRecord &m : list)
            result.append(m.id());
        return result;
    };
    // The id passed in is left out of each list, so Anna doesn't come up for "AN" although her
    // name fits. The query is trimmed and may match inside a name, as in Hannah; an empty one
    // keeps even u3, which has no name.
    EXPECT_EQ(ids(mentionMatches(members, "me", "")), QStringList({"u1", "u2", "u3"}));
    EXPECT_EQ(ids(mentionMatches(members, "me", " AN ")), QStringList({"u1"}));
    EXPECT_EQ(ids(mentionMatches(members, "me", "李")), QStringList({"u2"}));
    EXPECT_EQ(ids(mentionMatches(members, "me", "zz")), QStringList());

    // Being the owner, whose id is the second argument, outranks the stored role: u1 is an admin
    // but gets the owner's label.
    EXPECT_EQ(mentionRole(members[1], "u1"), "群主");
    EXPECT_EQ(mentionRole(members[1], "u9"), "管理员");
    EXPECT_EQ(mentionRole(members[2], "u9"), "成员");
    EXPECT_EQ(mentionRole(members[3], ""), "成员");
}

} // namespace
} // namespace dravik::test
