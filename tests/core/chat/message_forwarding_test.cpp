/*
 * Passes message records of different kinds to the two forwarding checks and compares both answers
 * with a table.
 */
#include "base/json.h"
#include "core/chat/message_forwarding.h"

namespace dravik::test {
namespace {

TEST(MessageForwarding, OneAtATimeTakesMoreKindsThanAMergedForward)
{
    // In each row where merge is true, forward is true as well, so a kind goes both ways, one at a
    // time only, or not at all. The id matters only for merging: the number 7 counts no more than
    // a missing id, and both rows still allow the single forward.
    struct Case {
        const char *message;
        bool forward;
        bool merge;
    };
    const QList<Case> cases{
        {R"({"id": "m", "kind": "text"})", true, true},
        {R"({"id": "m", "kind": "markdown"})", true, true},
        {R"({"id": "m", "kind": "image"})", true, true},
        {R"({"id": "m", "kind": "video"})", true, false},
        {R"({"id": "m", "kind": "file"})", true, false},
        {R"({"id": "m", "kind": "voice"})", true, false},
        {R"({"id": "m", "kind": "secret"})", false, false},
        {R"({"id": "m", "kind": "card"})", false, false},
        {R"({"id": "m", "kind": "call_record"})", false, false},
        {R"({"id": "m", "kind": "secure_input"})", false, false},
        // A merged record names each message by its id.
        {R"({"id": 7, "kind": "text"})", true, false},
        {R"({"kind": "image"})", true, false},
    };
    for (const auto &entry : cases) {
        const MessageRecord message(json::parseObject(entry.message));
        EXPECT_EQ(canForward(message), entry.forward) << entry.message;
        EXPECT_EQ(canMergeForward(message), entry.merge) << entry.message;
    }
}

} // namespace
} // namespace dravik::test
