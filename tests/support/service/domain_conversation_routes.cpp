// Conversations, their members and messages, and read marks.
#include "support/service/service_domain.h"

#include <QJsonArray>

namespace dravik::standin {

namespace {

// Used when a messages request carries no "limit"; such a request asks for a page of 20.
constexpr qint64 kDefaultPage = 20;

} // namespace

// The handlers keep references rather than copies, so the objects behind domain must outlive every
// handler registered here. Each handler takes the acting member from call.callerId and passes it
// on, or checks it with requireMember before reading.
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

    routes.add("PATCH", "/conversations/{conversation}", [&](const DomainCall &call) {
        return conversations.rename(call.param("conversation"), call.callerId, call.text("title"));
    });

    routes.add("POST", "/conversations/{conversation}/automation", [&](const DomainCall &call) {
        return conversations.setAutomationPaused(call.param("conversation"), call.callerId, call.flag("paused"));
    });

    routes.add("GET", "/conversations/{conversation}/members", [&](const DomainCall &call) {
        // The result is unused, so this check can stop the handler only by throwing. It has to
        // come before the ids are read.
        conversations.requireMember(call.param("conversation"), call.callerId);
        QList<QJsonObject> members;
        for (const auto &memberId : conversations.memberIds(call.param("conversation"))) {
            // Ids without a directory entry are skipped, so the reply may hold fewer entries than
            // the conversation has member ids.
            if (directory.hasMember(memberId))
                members.append(directory.member(memberId));
        }
        return listOf(members);
    });

    routes.add("POST", "/conversations/{conversation}/members", [&](const DomainCall &call) {
        conversations.addMember(call.param("conversation"), call.callerId, call.text("user_id"));
        return QJsonObject();
    });

    routes.add("DELETE", "/conversations/{conversation}/members/{member}", [&](const DomainCall &call) {
        // One path serves both leaving and removing. When u1 calls with member u1, leave runs;
        // when u1 names u2, removeMember runs with u1 as the acting member.
        if (call.param("member") == call.callerId)
            conversations.leave(call.param("conversation"), call.callerId);
        else
            conversations.removeMember(call.param("conversation"), call.callerId, call.param("member"));
        return QJsonObject();
    });

    routes.add("GET", "/conversations/{conversation}/messages", [&](const DomainCall &call) {
        conversations.requireMember(call.param("conversation"), call.callerId);
        // Only the exact text "true" selects backward paging; "1", "TRUE" or a missing value reads
        // forwards.
        const auto backwards = call.request.queryValue("backwards") == "true";
        // The default replaces only a missing limit. A limit that was given goes to page as it is,
        // with no bounds applied here, and the two seq bounds are handed over with their absence
        // intact.
        const auto page = conversations.page(call.param("conversation"), call.callerId, call.queryInteger("after_seq"),
                                             call.queryInteger("before_seq"), backwards,
                                             call.queryInteger("limit").value_or(kDefaultPage));
        auto reply = listOf(page.items);
        reply.insert("has_more", page.hasMore);
        return reply;
    });

    routes.add("POST", "/conversations/{conversation}/messages", [&](const DomainCall &call) {
        // Read as optional so that a missing body gets this handler's own refusal, before the
        // other fields are looked at.
        const auto body = call.optionalObject("body");
        if (!body)
            throw DomainRefusal::badRequest("字段 body 无效");
        const auto clientMessageId = call.text("client_message_id");
        const auto kind = call.text("kind");
        // Both must be non-empty before post is reached, so a refused message leaves the
        // conversation unchanged.
        if (clientMessageId.isEmpty() || kind.isEmpty())
            throw DomainRefusal::badRequest("消息缺少类型或客户端编号");
        return conversations.post(call.param("conversation"), call.callerId, kind, *body, clientMessageId);
    });

    routes.add("GET", "/conversations/{conversation}/messages/{message}/receipts", [&](const DomainCall &call) {
        conversations.requireMember(call.param("conversation"), call.callerId);
        return listOf(conversations.receipts(call.param("conversation"), call.param("message")));
    });

    routes.add("POST", "/conversations/{conversation}/read", [&](const DomainCall &call) {
        // Answers with the position markRead returns, which need not be the seq that was sent.
        return QJsonObject{
            {"read_seq", conversations.markRead(call.param("conversation"), call.callerId, call.integer("seq"))}};
    });

    // A card's "reply" button posts its value as the presser's message; other kinds are only taken note of.
    routes.add("POST", "/conversations/{conversation}/card-actions", [&](const DomainCall &call) {
        const QString conversationId = call.param("conversation");
        conversations.requireMember(conversationId, call.callerId);
        // A linear search that ends at the first message with the requested id, through the return
        // inside the loop.
        for (const auto &message : conversations.messages(conversationId)) {
            if (message.value("id") != call.text("message_id"))
                continue;
            // A message without a body or actions yields an empty array here, so nothing is posted
            // and the reply is still ok.
            for (const auto action : message.value("body").toObject().value("actions").toArray()) {
                const auto card = action.toObject();
                // Id and kind must both match. An action "a1" of another kind posts nothing, and
                // the caller gets the same reply as for an unknown action id.
                if (card.value("id") == call.text("action_id") && card.value("kind") == "reply") {
                    // The client message id is read only on this branch, so presses that post
                    // nothing do not need one.
                    conversations.post(conversationId, call.callerId, "text", {{"text", card.value("value")}},
                                       call.text("client_message_id"));
                }
            }
            return QJsonObject{{"ok", true}};
        }
        // Reached only when no message matched, which includes an empty conversation.
        throw DomainRefusal::notFound("消息不存在");
    });

    // The source body and attachment id are optional and stay so: forward receives an empty
    // optional for whichever was left out.
    routes.add("POST", "/conversations/{conversation}/forward", [&](const DomainCall &call) {
        return conversations.forward(call.param("conversation"), call.callerId, call.text("message_id"),
                                     call.text("client_message_id"), call.optionalObject("source_body"),
                                     call.optionalText("attachment_file_id"));
    });
}

} // namespace dravik::standin
