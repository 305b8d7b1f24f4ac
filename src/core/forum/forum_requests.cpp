/*
 * Each request function checks the client, builds a path under "feedback" and awaits the answer.
 * The parameters are taken by value because the coroutines may still use them after the caller has
 * moved on. ReplyIds supplies the client id that replyToForumPost() sends along.
 */
#include "core/forum/forum_requests.h"

#include "base/ids.h"
#include "core/api/api.h"
#include "core/state/session_guard.h"

namespace dravik {

namespace {

ApiPath feedback()
{
    return ApiPath("feedback");
}

} // namespace

Task<QList<ForumPostRecord>> listForumPosts(std::shared_ptr<Api> api, QString status)
{
    requireClient(api);
    ApiQuery query;
    // No filter means leaving the parameter out, not sending an empty one.
    if (!status.isEmpty())
        query.append({"status", status});
    query.append({"limit", QString::number(kForumPageSize)});
    co_return co_await api->list<ForumPostRecord>(feedback(), query);
}

Task<> createForumPost(std::shared_ptr<Api> api, QString clientPostId, QString title, QString body)
{
    requireClient(api);
    co_await api->request(
        "POST", feedback(),
        OrderedJson{{"client_post_id", clientPostId}, {"title", title}, {"body", body}, {"category", "question"}});
}

Task<ForumThreadReply> forumThread(std::shared_ptr<Api> api, QString postId)
{
    requireClient(api);
    co_return ForumThreadReply(co_await api->get(feedback() / postId));
}

Task<> replyToForumPost(std::shared_ptr<Api> api, QString postId, QString clientReplyId, QString body)
{
    requireClient(api);
    co_await api->request("POST", feedback() / postId / "replies",
                          OrderedJson{{"client_reply_id", clientReplyId}, {"body", body}});
}

Task<> setForumPostStatus(std::shared_ptr<Api> api, QString postId, QString status)
{
    requireClient(api);
    co_await api->request("PATCH", feedback() / postId, OrderedJson{{"status", status}});
}

QString ReplyIds::idFor(const QString &text)
{
    // Sending "a", failing and sending "a" again gives one id twice. Changing to "b" gives a new
    // id, and so does going back to "a", as only the last text is remembered.
    if (m_id.isEmpty() || text != m_text) {
        m_text = text;
        m_id = newUuid();
    }
    return m_id;
}

void ReplyIds::sent(const QString &text)
{
    // A late success for an earlier text must not use up the id of the text that has replaced it.
    if (text == m_text)
        m_id.clear();
}

} // namespace dravik
