/*
 * Parses small JSON messages and checks which ContentKind planContent picks for each, then how the
 * body classes read odd values. The plan depends on the message and on a ContentContext, which
 * tells whether a version of a file is held locally and whether a merged forward can be opened.
 * The first of these decides about expired attachments, the second about cards that carry a
 * forward. Most cases sit in tables of message text and expected result, and a failing row prints
 * its text.
 */
#include "base/json.h"
#include "core/chat/content_plan.h"
#include "core/records/message_bodies.h"

#include <QSet>

namespace dravik::test {
namespace {

// Takes text rather than a built object, so that a row can show a missing body or a wrong type
// just as it would arrive.
MessageRecord message(const char *text)
{
    return MessageRecord(json::parseObject(text));
}

struct PlanCase {
    const char *message;
    ContentKind expected;
};

// Plans with merged forwards open and a single file version held locally. Tests that need other
// conditions build a context of their own.
class ContentPlanTest : public testing::Test {
protected:
    // The archive holds version 3 of "kept".
    ContentContext m_context{
        .hasLocalCopy = [](const QString &fileId, qint64 version) { return fileId == "kept" && version == 3; },
        .canOpenMergedForward = true,
    };
};

TEST_F(ContentPlanTest, ChoosesTheDrawingOfEachBody)
{
    // An unknown kind falls back to text when its body has one. Empty text is still text, a
    // missing one is not. Protocol version 2, also written 2.0, selects CredentialInput, while 1
    // or none gives SecureInput. An assignment id that is empty or a number gives
    // AssignmentUnavailable and not Unsupported. A forward needs version 1 and an array of
    // entries; anything else leaves an ordinary card.
    const PlanCase cases[] = {
        {R"({"kind":"text","body":{"text":"你好"}})", ContentKind::Text},
        {R"({"kind":"text","body":{"text":""}})", ContentKind::Text},
        {R"({"kind":"text","body":{}})", ContentKind::Unsupported},
        {R"({"kind":"hologram","body":{"text":"newer client"}})", ContentKind::Text},
        {R"({"kind":"hologram","body":{}})", ContentKind::Unsupported},
        {R"({"kind":"markdown","body":{}})", ContentKind::Markdown},
        {R"({"kind":"secret","body":{"text":"s"}})", ContentKind::Secret},
        {R"({"kind":"image","body":{"file_id":"f","width":0}})", ContentKind::Media},
        {R"({"kind":"video","body":{"file_id":"f"}})", ContentKind::Media},
        {R"({"kind":"file","body":{"file_id":"f"}})", ContentKind::File},
        {R"({"kind":"voice","body":{"file_id":"f"}})", ContentKind::Voice},
        {R"({"kind":"secure_input","body":{"request_id":"r","protocol_version":2.0}})", ContentKind::CredentialInput},
        {R"({"kind":"secure_input","body":{"request_id":"r","protocol_version":1}})", ContentKind::SecureInput},
        {R"({"kind":"secure_input","body":{"request_id":"r"}})", ContentKind::SecureInput},
        {R"({"kind":"authorization_request","body":{"request_id":"r"}})", ContentKind::AuthorizationRequest},
        {R"({"kind":"assignment_approval","body":{"assignment_id":"a"}})", ContentKind::AssignmentApproval},
        {R"({"kind":"assignment_approval","body":{"assignment_id":""}})", ContentKind::AssignmentUnavailable},
        {R"({"kind":"assignment_approval","body":{"assignment_id":7}})", ContentKind::AssignmentUnavailable},
        {R"({"kind":"card","body":{"title":"t"}})", ContentKind::Card},
        {R"({"kind":"card","body":{"merged_forward":{"version":1,"entries":[]}}})", ContentKind::MergedForward},
        {R"({"kind":"card","body":{"merged_forward":{"version":2,"entries":[]}}})", ContentKind::Card},
        {R"({"kind":"card","body":{"merged_forward":{"version":1,"entries":{}}}})", ContentKind::Card},
        {R"({"kind":"card","body":{"merged_forward":[1]}})", ContentKind::Card},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(planContent(message(text), m_context), expected) << text;
}

// A body that is no object, or lacks the id its kind can't do without, shows as unsupported rather than as a
// preview or a card that would ask the service about nothing.
TEST_F(ContentPlanTest, ShowsMalformedBodiesAsUnsupported)
{
    // The rows go wrong in two ways: the body is missing or no object, or the id is absent, empty,
    // null or of another type. The number 42 is not turned into an id.
    const char *cases[] = {
        R"({"kind":"text"})",
        R"({"kind":"text","body":"hello"})",
        R"({"kind":"image","body":[1,2]})",
        R"({"kind":"image","body":{"width":10,"height":10}})",
        R"({"kind":"video","body":{"file_id":""}})",
        R"({"kind":"file","body":{"file_id":42}})",
        R"({"kind":"voice","body":{"duration_ms":1000}})",
        R"({"kind":"secure_input","body":{"protocol_version":2}})",
        R"({"kind":"authorization_request","body":{"request_id":null}})",
        R"({"kind":"card","body":null})",
    };
    for (const char *text : cases)
        EXPECT_EQ(planContent(message(text), m_context), ContentKind::Unsupported) << text;
}

TEST_F(ContentPlanTest, ShowsAnExpiredAttachmentOnlyWithoutALocalCopy)
{
    // The version has to match as well as the id: "kept" at 3 is drawn, at 2 it is expired, and
    // 3.0 counts as 3. Expiry is decided before the body is examined, so a text without a body is
    // Expired here but Unsupported without the flag. Only a real true counts; the string "yes"
    // leaves the image as it is.
    const PlanCase cases[] = {
        {R"({"kind":"image","expired":true,"body":{"file_id":"gone","file_version":3}})", ContentKind::Expired},
        {R"({"kind":"image","expired":true,"body":{"file_id":"kept","file_version":3}})", ContentKind::Media},
        {R"({"kind":"image","expired":true,"body":{"file_id":"kept","file_version":2}})", ContentKind::Expired},
        {R"({"kind":"file","expired":true,"body":{"file_id":"kept","file_version":3.0}})", ContentKind::File},
        {R"({"kind":"text","expired":true,"body":{"text":"x"}})", ContentKind::Expired},
        {R"({"kind":"text","expired":true})", ContentKind::Expired},
        {R"({"kind":"image","expired":"yes","body":{"file_id":"gone"}})", ContentKind::Media},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(planContent(message(text), m_context), expected) << text;

    // A default context has no function to ask for local copies, and planning has to cope with
    // that. The message is the one that gave Media above.
    const ContentContext noArchive;
    EXPECT_EQ(planContent(message(R"({"kind":"image","expired":true,"body":{"file_id":"kept","file_version":3}})"),
                          noArchive),
              ContentKind::Expired);
}

TEST_F(ContentPlanTest, DrawsAMergedForwardAsAPlainCardWhereItCannotBeOpened)
{
    // Shares the lookup of local copies, so the flag for merged forwards is the only difference.
    // The same body gives MergedForward in the first table.
    const ContentContext closed{.hasLocalCopy = m_context.hasLocalCopy, .canOpenMergedForward = false};
    EXPECT_EQ(planContent(message(R"({"kind":"card","body":{"merged_forward":{"version":1,"entries":[]}}})"), closed),
              ContentKind::Card);
}

TEST(MessageBodies, ReadTheirKeysLeniently)
{
    // Fractions are cut off, so 1500.7 ms reads as 1500, and a caption of nothing but white space
    // reads as empty.
    const MediaMessageBody image(json::parseObject(
        R"({"file_id":"f","file_version":4.0,"width":0,"height":-5,"duration_ms":1500.7,"caption":"  \n "})"));
    EXPECT_EQ(image.fileVersion(), 4);
    // Sizes below 1 read as 1, so a ratio taken from them has no zero to divide by.
    EXPECT_EQ(image.width(), 1);
    EXPECT_EQ(image.height(), 1);
    EXPECT_EQ(image.durationMs(), 1500);
    EXPECT_EQ(image.caption(), "");
    EXPECT_EQ(MediaMessageBody(json::parseObject(R"({"caption":" 看这里 "})")).caption(), "看这里");

    // Seconds are rounded up, so a clip of 999 ms shows 1 and one of 1001 ms shows 2. Negative
    // values and strings count as 0.
    const std::pair<const char *, qint64> voices[] = {
        {R"({})", 0},
        {R"({"duration_ms":0})", 0},
        {R"({"duration_ms":999})", 1},
        {R"({"duration_ms":1001})", 2},
        {R"({"duration_ms":60000})", 60},
        {R"({"duration_ms":-20})", 0},
        {R"({"duration_ms":"9000"})", 0},
    };
    for (const auto &[text, seconds] : voices)
        EXPECT_EQ(VoiceMessageBody(json::parseObject(text)).seconds(), seconds) << text;

    const CardMessageBody card(
        json::parseObject(R"({"title":"T","actions":[{"id":"a","kind":"reply"},"junk",{"id":"b","label":"同意"}]})"));
    // The entry that is no object is skipped, leaving two of three. An action without a label gets
    // a default one.
    const auto actions = card.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].label(), "查看");
    EXPECT_EQ(actions[1].label(), "同意");
    // A status of null reads the same as no status at all.
    EXPECT_FALSE(card.status());
    EXPECT_FALSE(CardMessageBody(json::parseObject(R"({"status":null})")).status());
}

} // namespace
} // namespace dravik::test
