/*
 * Reads each field from the record's JSON by its key when asked, and turns a status into the text
 * for the screen.
 */
#include "core/forum/forum_records.h"

namespace dravik {

QString ForumPostRecord::id() const
{
    return text("id");
}

QString ForumPostRecord::title() const
{
    return text("title");
}

QString ForumPostRecord::authorName() const
{
    return text("author_name");
}

QString ForumPostRecord::status() const
{
    return text("status");
}

QString ForumPostRecord::createdAt() const
{
    return text("created_at");
}

qint64 ForumPostRecord::replyCount() const
{
    // A count that can't be read as a number is taken as 0 too.
    return json::truncated(value("reply_count")).value_or(0);
}

QString ForumPostRecord::body() const
{
    return text("body");
}

QString ForumReplyRecord::authorName() const
{
    return text("author_name");
}

QString ForumReplyRecord::createdAt() const
{
    return text("created_at");
}

QString ForumReplyRecord::body() const
{
    return text("body");
}

QString forumStatusLabel(const QString &status)
{
    if (status == "open")
        return "待处理";
    if (status == "in_progress")
        return "处理中";
    if (status == "resolved")
        return "已解决";
    if (status == "closed")
        return "已关闭";
    // A status this code doesn't know still shows up on the screen, under the service's own word.
    return status;
}

} // namespace dravik
