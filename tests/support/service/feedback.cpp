/*
 * Answers the /feedback routes from memory, keeping posts as ready-made JSON objects that a
 * handler picks out and returns. A request that names a post goes through visiblePost(), which
 * hides other organizations' posts before anything is read or changed. Client writes are checked
 * first and then looked up in m_madeByClient, so addPost() and addReply() run only for a new key.
 * Called directly, those two skip the checks on text, status and repeats.
 */
#include "support/service/feedback.h"

#include "base/clock.h"
#include "base/text.h"
#include "base/time.h"

#include <QJsonArray>

namespace dravik::standin {

namespace {

const QStringList kStatuses{"open", "in_progress", "resolved", "closed"};
const QStringList kCategories{"question", "suggestion", "discussion"};
// Both limits count UTF-8 bytes, not characters. At three bytes each, as for common Chinese
// characters, a title holds 66 (198 bytes) and is refused with 67 (201 bytes).
constexpr qint64 kLongestTitleBytes = 200;
constexpr qint64 kLongestBodyBytes = 20000;
constexpr qint64 kLargestPage = 100;

// The text is measured after trimming and returned trimmed, so blanks alone count as empty and
// surrounding blanks use up none of the limit.
QString requiredText(const DomainCall &call, const char *key, qint64 longest)
{
    const QString text = call.text(key).trimmed();
    if (text.isEmpty() || utf8Length(text) > longest)
        throw DomainRefusal::badRequest(QString::fromLatin1(key) + " 不能为空或过长");
    return text;
}

} // namespace

void Feedback::addRoutes(DomainRoutes &routes)
{
    routes.add("GET", "/feedback", [this](const DomainCall &call) {
        const auto status = call.request.queryValue("status");
        if (status && !kStatuses.contains(*status))
            throw DomainRefusal::badRequest("未知的状态");
        // Without a limit the largest page applies; a limit outside 1 to 100 is refused, not cut
        // down to fit.
        const qint64 limit = call.queryInteger("limit").value_or(kLargestPage);
        if (limit < 1 || limit > kLargestPage)
            throw DomainRefusal::badRequest("limit 超出范围");
        const QString organizationId = m_directory.organizationOf(call.callerId);
        QJsonArray items;
        // The list is stored oldest first, so walking it backwards gives the newest first. The
        // limit counts posts that matched, not posts looked at.
        for (auto post = m_posts.crbegin(); post != m_posts.crend() && items.size() < limit; ++post) {
            if (post->value("organization_id").toString() != organizationId)
                continue;
            if (!status || post->value("status").toString() == *status)
                items.append(*post);
        }
        return QJsonObject{{"items", items}};
    });

    routes.add("POST", "/feedback", [this](const DomainCall &call) { return create(call); });

    routes.add("GET", "/feedback/{post}", [this](const DomainCall &call) {
        const QJsonObject post = visiblePost(call);
        QJsonArray replies;
        for (const auto &reply : m_replies.value(post.value("id").toString()))
            replies.append(reply);
        return QJsonObject{{"post", post}, {"replies", replies}};
    });

    routes.add("PATCH", "/feedback/{post}", [this](const DomainCall &call) { return changeStatus(call); });

    routes.add("POST", "/feedback/{post}/replies", [this](const DomainCall &call) { return reply(call); });
}

QString Feedback::addPost(const QString &authorId, const QString &title, const QString &body, const QString &status,
                          std::optional<QDateTime> createdAt)
{
    // Posts and replies draw on the same counter, so a post, a reply and a post made in turn get
    // post-1, reply-2 and post-3.
    const QString id = "post-" + QString::number(++m_made);
    m_posts.append({{"id", id},
                    {"organization_id", m_directory.organizationOf(authorId)},
                    {"title", title},
                    {"body", body},
                    {"category", "question"},
                    {"status", status},
                    {"author_id", authorId},
                    {"author_name", m_directory.member(authorId).value("display_name")},
                    {"created_at", formatTime(createdAt.value_or(now()))},
                    {"reply_count", 0}});
    return id;
}

QString Feedback::addReply(const QString &postId, const QString &authorId, const QString &body,
                           std::optional<QDateTime> createdAt)
{
    const QString id = "reply-" + QString::number(++m_made);
    m_replies[postId].append({{"id", id},
                              {"author_id", authorId},
                              {"author_name", m_directory.member(authorId).value("display_name")},
                              {"created_at", formatTime(createdAt.value_or(now()))},
                              {"body", body}});
    // The count is stored inside the post, so it has to be set again from the list's size after
    // the append, or listings would keep showing the old number.
    for (auto &post : m_posts) {
        if (post.value("id").toString() == postId)
            post.insert("reply_count", m_replies.value(postId).size());
    }
    return id;
}

// Gives a copy, or an empty object for an unknown id. Unlike visiblePost() it neither throws nor
// looks at the organization.
QJsonObject Feedback::post(const QString &postId) const
{
    for (const auto &post : m_posts) {
        if (post.value("id").toString() == postId)
            return post;
    }
    return {};
}

QJsonObject Feedback::create(const DomainCall &call)
{
    const QString clientId = call.text("client_post_id");
    if (clientId.isEmpty())
        throw DomainRefusal::badRequest("缺少 client_post_id");
    const QString title = requiredText(call, "title", kLongestTitleBytes);
    const QString body = requiredText(call, "body", kLongestBodyBytes);
    if (!kCategories.contains(call.text("category")))
        throw DomainRefusal::badRequest("未知的分类");
    // The caller and the kind are part of the key because posts and replies share one table: for
    // caller m1 and client id 7 the keys are "m1|post|7" and "m1|reply|7".
    const QString key = call.callerId + "|post|" + clientId;
    if (!m_madeByClient.contains(key))
        m_madeByClient.insert(key, addPost(call.callerId, title, body));
    // Read again by id, so a repeat shows the post as it stands now, with any status or replies it
    // has gained since.
    return QJsonObject{{"post", post(m_madeByClient.value(key))}};
}

QJsonObject Feedback::reply(const DomainCall &call)
{
    // Looked up before the body is checked, so a reply to a post the caller can't see is refused
    // as not found and nothing is stored.
    const QString postId = visiblePost(call).value("id").toString();
    const QString clientId = call.text("client_reply_id");
    if (clientId.isEmpty())
        throw DomainRefusal::badRequest("缺少 client_reply_id");
    const QString body = requiredText(call, "body", kLongestBodyBytes);
    const QString key = call.callerId + "|reply|" + clientId;
    if (!m_madeByClient.contains(key))
        m_madeByClient.insert(key, addReply(postId, call.callerId, body));
    return QJsonObject{{"id", m_madeByClient.value(key)}};
}

QJsonObject Feedback::changeStatus(const DomainCall &call)
{
    // The reference points into m_posts, so the insert below changes the stored post. Because the
    // lookup precedes the role check, another organization's post is reported as missing even to a
    // caller who isn't an administrator.
    QJsonObject &post = visiblePost(call);
    const auto caller = m_directory.member(call.callerId);
    if (caller.value("kind").toString() != "human" || caller.value("role").toString() != "admin")
        throw DomainRefusal::forbidden("只有组织管理员可以修改状态");
    const QString status = call.text("status");
    // Any known status may follow any other, so a closed post can be opened again.
    if (!kStatuses.contains(status))
        throw DomainRefusal::badRequest("未知的状态");
    post.insert("status", status);
    return QJsonObject{{"post", post}};
}

// Throws instead of returning nothing, so callers need no check. The reference holds only until
// m_posts next grows.
QJsonObject &Feedback::visiblePost(const DomainCall &call)
{
    const QString organizationId = m_directory.organizationOf(call.callerId);
    for (auto &post : m_posts) {
        if (post.value("id").toString() == call.param("post") &&
            post.value("organization_id").toString() == organizationId)
            return post;
    }
    throw DomainRefusal::notFound("帖子不存在");
}

} // namespace dravik::standin
