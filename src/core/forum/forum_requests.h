// The feedback board's requests to the service. Writes carry ids made on this device, so that a write repeated
// after a lost answer is taken once.
#pragma once

#include "base/task.h"
#include "core/forum/forum_records.h"

#include <memory>

namespace dravik {

class Api;

inline constexpr int kForumPageSize = 100;

// With an empty status, every post.
Task<QList<ForumPostRecord>> listForumPosts(std::shared_ptr<Api> api, QString status);
Task<> createForumPost(std::shared_ptr<Api> api, QString clientPostId, QString title, QString body);
Task<ForumThreadReply> forumThread(std::shared_ptr<Api> api, QString postId);
Task<> replyToForumPost(std::shared_ptr<Api> api, QString postId, QString clientReplyId, QString body);
Task<> setForumPostStatus(std::shared_ptr<Api> api, QString postId, QString status);

// The client id of a reply: the same one again while the same text is sent after a failure, so that a reply that
// did reach the service is not posted twice; a new one once a reply has gone out or the text has changed.
class ReplyIds {
public:
    QString idFor(const QString &text);
    // The reply with this text has reached the service.
    void sent(const QString &text);

private:
    QString m_text;
    QString m_id;
};

} // namespace dravik
