/*
 * Answers the routes for weekly use and reset cards from state held in memory. Each route passes
 * checkAgent before it reads or changes anything, and expiry is judged against now() at the time
 * of the call. A spent card is not deleted: its id goes into m_used, which the list filters by and
 * use() checks.
 */
#include "support/service/agent_quotas.h"

#include "base/clock.h"
#include "base/time.h"

#include <QJsonArray>

namespace dravik::standin {

QString AgentQuotas::addCard(const QString &agentId, const QDateTime &expiresAt)
{
    const QString id = "card-" + QString::number(++m_madeCards);
    m_cards.append({id, agentId, expiresAt});
    return id;
}

void AgentQuotas::addRoutes(DomainRoutes &routes)
{
    routes.add("GET", "/agents/{agent}/weekly-usage", [this](const DomainCall &call) {
        checkAgent(call, false);
        return m_usage.value(call.param("agent"), QJsonObject{{"limit_cost_micros", 0}, {"limit_tokens", 0}});
    });

    routes.add("GET", "/agents/{agent}/quota-reset-cards", [this](const DomainCall &call) {
        checkAgent(call, true);
        QJsonArray items;
        for (const Card &card : std::as_const(m_cards)) {
            if (card.agentId == call.param("agent") && !m_used.contains(card.id) && card.expiresAt > now())
                items.append(QJsonObject{{"id", card.id}, {"expires_at", formatTime(card.expiresAt)}});
        }
        return QJsonObject{{"items", items}};
    });

    routes.add("POST", "/agents/{agent}/quota-reset-cards/{card}/use", [this](const DomainCall &call) {
        use(call);
        return QJsonObject{{"ok", true}};
    });
}

// An unknown id, a person's id and an agent of another organization get the same 404. The caller's
// kind is judged afterwards, so an outsider gets 404 even where people only are admitted.
void AgentQuotas::checkAgent(const DomainCall &call, bool peopleOnly) const
{
    const QString agentId = call.param("agent");
    if (!m_directory.hasMember(agentId) || m_directory.member(agentId).value("kind").toString() != "agent" ||
        m_directory.organizationOf(agentId) != m_directory.organizationOf(call.callerId))
        throw DomainRefusal::notFound("数字员工不存在");
    if (peopleOnly && m_directory.member(call.callerId).value("kind").toString() != "human")
        throw DomainRefusal::forbidden("只有成员本人可以查看重置卡");
}

// The checks run from 404 to 409 to 410, so a card both used and expired is reported as used. A
// card expiring exactly now is refused here and left out of the list.
void AgentQuotas::use(const DomainCall &call)
{
    checkAgent(call, true);
    if (!call.body.isEmpty())
        throw DomainRefusal::badRequest("此请求不带内容");
    const QString agentId = call.param("agent");
    const auto card = std::find_if(m_cards.cbegin(), m_cards.cend(), [&](const Card &candidate) {
        return candidate.id == call.param("card") && candidate.agentId == agentId;
    });
    if (card == m_cards.cend())
        throw DomainRefusal::notFound("重置卡不存在");
    if (m_used.contains(card->id))
        throw DomainRefusal(409, "reset_card_used", "重置卡已被使用");
    if (card->expiresAt <= now())
        throw DomainRefusal(410, "reset_card_expired", "重置卡已过期");
    m_used.insert(card->id);
    // Only the two counters are overwritten; the limits and other fields of the record stay as
    // they were set.
    QJsonObject usage = m_usage.value(agentId);
    usage.insert("used_cost_micros", 0);
    usage.insert("used_tokens", 0);
    m_usage.insert(agentId, usage);
}

} // namespace dravik::standin
