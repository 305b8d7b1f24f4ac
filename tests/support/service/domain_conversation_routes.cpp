// Conversations, their members and messages, and read marks.
#include "support/service/service_domain.h"

#include <QJsonArray>

namespace dravik::standin {

namespace {

constexpr qint64 kDefaultPage = 20;

QJsonObject listOf(const QList<QJsonObject> &records)
{
    QJsonArray items;
    for (const auto &record : records)
        items.append(record);
    return {{"items", items}};
}

std::optional<QJsonObject> optionalObject(const DomainCall &call, const char *key)
{
    const auto value = call.body.value(QLatin1StringView(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw DomainRefusal::badRequest(QString("字段 %1 无效").arg(QString::fromLatin1(key)));
    return value.toObject();
}

} // namespace

void addConversationRoutes(DomainRoutes &routes, ServiceDomain &domain)
{
    auto &conversations = domain.conversations();
    auto &directory = domain.directory();

    routes.add("GET", "/conversations",
               [&](const DomainCall &call) { return listOf(conversations.listFor(call.callerId)); });

    routes.add("POST", "/conversations", [&](const DomainCall &call) {
        return conversations.open(call.callerId, call.text("kind"), call.texts("member_ids"),
                                  call.optionalText("title"), call.flag("new_session"));
    });

    routes.add("PATCH", "/conversations/*", [&](const DomainCall &call) {
        return conversations.rename(call.id(), call.callerId, call.text("title"));
    });

    routes.add("GET", "/conversations/*/members", [&](const DomainCall &call) {
        conversations.requireMember(call.id(), call.callerId);
        QList<QJsonObject> members;
        for (const auto &memberId : conversations.memberIds(call.id())) {
            if (directory.hasMember(memberId))
                members.append(directory.member(memberId));
        }
        return listOf(members);
    });

    routes.add("DELETE", "/conversations/*/members/*", [&](const DomainCall &call) {
        if (call.id(1) != call.callerId)
            throw DomainRefusal::forbidden("只能退出自己所在的会话");
        conversations.leave(call.id(), call.callerId);
        return QJsonObject();
    });

    routes.add("GET", "/conversations/*/messages", [&](const DomainCall &call) {
        conversations.requireMember(call.id(), call.callerId);
        const auto backwards = call.query.value("backwards") == "true";
        const auto page = conversations.page(call.id(), call.callerId, call.queryInteger("after_seq"),
                                             call.queryInteger("before_seq"), backwards,
                                             call.queryInteger("limit").value_or(kDefaultPage));
        auto reply = listOf(page.items);
        reply.insert("has_more", page.hasMore);
        return reply;
    });

    routes.add("POST", "/conversations/*/messages", [&](const DomainCall &call) {
        const auto body = optionalObject(call, "body");
        if (!body)
            throw DomainRefusal::badRequest("字段 body 无效");
        const auto clientMessageId = call.text("client_message_id");
        if (clientMessageId.isEmpty())
            throw DomainRefusal::badRequest("字段 client_message_id 无效");
        return conversations.post(call.id(), call.callerId, call.text("kind"), *body, clientMessageId);
    });

    routes.add("POST", "/conversations/*/read", [&](const DomainCall &call) {
        return QJsonObject{{"read_seq", conversations.markRead(call.id(), call.callerId, call.integer("seq"))}};
    });

    routes.add("POST", "/conversations/*/forward", [&](const DomainCall &call) {
        return conversations.forward(call.id(), call.callerId, call.text("message_id"), call.text("client_message_id"),
                                     optionalObject(call, "source_body"));
    });
}

} // namespace dravik::standin
