// The organization's feedback board: posts with their replies, newest first, filtered by status. A repeated
// client_post_id or client_reply_id gives back the first write instead of making a second one. Only organization
// administrators move a post between statuses.
#pragma once

#include "support/service/directory.h"
#include "support/service/domain_routes.h"

#include <QDateTime>

#include <optional>

namespace dravik::standin {

class Feedback {
public:
    explicit Feedback(Directory &directory)
        : m_directory(directory)
    {
    }

    // GET and POST /feedback, GET and PATCH /feedback/{post}, POST /feedback/{post}/replies.
    void addRoutes(DomainRoutes &routes);

    // Seeds a post as the author wrote it, for tests and the demo, now unless told when; gives its id.
    QString addPost(const QString &authorId, const QString &title, const QString &body, const QString &status = "open",
                    std::optional<QDateTime> createdAt = {});
    QString addReply(const QString &postId, const QString &authorId, const QString &body,
                     std::optional<QDateTime> createdAt = {});

    QJsonObject post(const QString &postId) const;
    QList<QJsonObject> replies(const QString &postId) const { return m_replies.value(postId); }

private:
    QJsonObject create(const DomainCall &call);
    QJsonObject reply(const DomainCall &call);
    QJsonObject changeStatus(const DomainCall &call);
    // The post of the path, in the caller's organization.
    QJsonObject &visiblePost(const DomainCall &call);

    Directory &m_directory;
    // Oldest first.
    QList<QJsonObject> m_posts;
    QHash<QString, QList<QJsonObject>> m_replies;
    // Client-made id to what it made.
    QHash<QString, QString> m_madeByClient;
    int m_made = 0;
};

} // namespace dravik::standin
