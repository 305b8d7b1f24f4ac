/*
 * Checks that a reply keeps its id over retries, and how status labels and reply counts are read
 * from raw values.
 */
#include "core/forum/forum_records.h"
#include "core/forum/forum_requests.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(ReplyIds, KeepTheIdWhileTheSameTextIsRetriedAndMakeANewOneOtherwise)
{
    ReplyIds ids;
    const QString first = ids.idFor("谢谢反馈");
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(ids.idFor("谢谢反馈"), first);
    const QString edited = ids.idFor("谢谢反馈！");
    EXPECT_NE(edited, first);
    // Only the latest text keeps its id: going back to the first wording after an edit does not
    // bring the first id back.
    EXPECT_NE(ids.idFor("谢谢反馈"), first);

    const QString sent = ids.idFor("已处理");
    // This ends the retries, so the same text afterwards counts as a new reply.
    ids.sent("已处理");
    EXPECT_NE(ids.idFor("已处理"), sent);
}

TEST(ForumStatus, LabelsTheKnownStatusesAndShowsOthersAsTheyAre)
{
    const std::pair<QString, QString> cases[] = {{"open", "待处理"},       {"in_progress", "处理中"},
                                                 {"resolved", "已解决"},   {"closed", "已关闭"},
                                                 {"archived", "archived"}, {"", ""}};
    for (const auto &[status, label] : cases)
        EXPECT_EQ(forumStatusLabel(status), label);
    // A count given as the string "3" isn't converted and reads as 0.
    EXPECT_EQ(ForumPostRecord({{"reply_count", "3"}}).replyCount(), 0);
    EXPECT_EQ(ForumPostRecord({{"reply_count", 3}}).replyCount(), 3);
}

} // namespace
} // namespace dravik
