// What the demo's agents ask of the signed-in administrator and what the connections page shows: a request for
// permission and an assignment waiting in the chat with the first agent, that agent at work with its attachment
// capabilities, and records in all nine lists.
#include "base/clock.h"
#include "base/time.h"
#include "support/service/demo_organization.h"

namespace dravik::standin {

namespace {

QString directWith(Conversations &conversations, const QString &memberId, const QString &peerId)
{
    for (const auto &conversation : conversations.listFor(memberId)) {
        const QString id = conversation.value("id").toString();
        if (conversation.value("kind") == "direct" && conversations.memberIds(id).contains(peerId))
            return id;
    }
    return conversations.addDirect(memberId, peerId);
}

} // namespace

void seedDemoOversight(ServiceDomain &domain, const DemoOrganization &demo)
{
    auto &oversight = domain.agentOversight();
    auto &conversations = domain.conversations();
    const QString agentId = demo.agentIds.value(0);
    const QString agentName = domain.directory().member(agentId).value("display_name").toString();
    const QString chat = directWith(conversations, demo.userId, agentId);
    // A few minutes ago, after the rest of the chat's history.
    const QJsonObject asked{{"created_at", formatTime(now().addSecs(-300))}};
    const QJsonObject assigned{{"created_at", formatTime(now().addSecs(-120))}};

    const QString request = oversight.addAuthorizationRequest(
        {.conversationId = chat,
         .ownerId = demo.userId,
         .agentId = agentId,
         .operation = {{"adapter", "imap"},
                       {"action", "mail.search"},
                       {"resource", "mailbox:工作邮箱/收件箱"},
                       {"resource_version", "7"},
                       {"constraints_digest", "5b1d0c9e"},
                       {"display", "在工作邮箱中查找本月的发票邮件，只读取编号、日期和附件数量"}},
         .expiresAt = now().addDays(1)});
    conversations.post(chat, agentId, "authorization_request", {{"request_id", request}}, {}, asked);

    const QString assignment = oversight.addAssignment(
        {{"source_display_name", agentName},
         {"target_org_name", domain.directory().organization(demo.otherOrganizationId).value("name")},
         {"approval_manager_id", demo.userId},
         {"status", "awaiting_approval"}});
    conversations.post(chat, agentId, "assignment_approval", {{"assignment_id", assignment}}, {}, assigned);

    oversight.seedConnectionRecords(demo.userId, demo.organizationId);
    oversight.setActivity(chat, {{{"conversation_id", chat},
                                  {"agent_id", agentId},
                                  {"run_id", "demo-run"},
                                  {"phase", "searching"},
                                  {"expires_at", formatTime(now().addYears(1))},
                                  {"agent_name", agentName}}});
    oversight.setCapabilities(chat, {{{"agent_id", agentId}, {"file_read", "verified"}, {"vision", "unknown"}}});
}

} // namespace dravik::standin
