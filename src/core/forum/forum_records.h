// The feedback board's posts and replies as the service sends them, and the labels of a post's status.
#pragma once

#include "base/record.h"

namespace dravik {

class ForumPostRecord : public Record {
public:
    using Record::Record;

    QString id() const;
    QString title() const;
    QString authorName() const;
    QString status() const;
    // The time stamp text as it came.
    QString createdAt() const;
    // 0 when missing.
    qint64 replyCount() const;
    QString body() const;
};

class ForumReplyRecord : public Record {
public:
    using Record::Record;

    QString authorName() const;
    QString createdAt() const;
    QString body() const;
};

// What the service answers for one post.
class ForumThreadReply : public Record {
public:
    using Record::Record;

    ForumPostRecord post() const { return record<ForumPostRecord>("post"); }
    // None when missing.
    QList<ForumReplyRecord> replies() const { return records<ForumReplyRecord>("replies"); }
};

// The statuses an administrator moves a post between, in the order the screens offer them.
inline const QStringList kForumStatuses{"open", "in_progress", "resolved", "closed"};

// "待处理" for "open" and so on; any other status as it is, a missing one as "".
QString forumStatusLabel(const QString &status);

} // namespace dravik
