#include "support/service/agent_replies.h"

#include "support/service/domain_refusal.h"

namespace dravik::standin {

namespace {

// How much of the question an answer quotes, in characters.
constexpr qsizetype kQuotedLength = 16;

// What stands for a message that may not be repeated: a secret, or one that is no text at all.
const QString kUnquotable = "这条消息";

QString messageText(const QJsonObject &message)
{
    return message.value("body").toObject().value("text").toString();
}

QString quoted(const QJsonObject &message)
{
    const auto kind = message.value("kind").toString();
    if (kind != "text" && kind != "markdown")
        return kUnquotable;
    const auto line = messageText(message).simplified();
    if (line.size() <= kQuotedLength)
        return line;
    return line.left(kQuotedLength) + "…";
}

} // namespace

AgentReplies::AgentReplies(ServiceDomain &domain, QObject *parent)
    : QObject(parent)
    , m_domain(domain)
{
    connect(&m_domain.events(), &EventLog::appended, this, &AgentReplies::heard);
}

void AgentReplies::answerAs(const QString &agentId, const QList<AgentAnswer> &answers)
{
    Q_ASSERT(!answers.isEmpty());
    m_answers.insert(agentId, answers);
}

void AgentReplies::heard(const QString &memberId, const QJsonObject &event)
{
    if (!m_answers.contains(memberId) || event.value("type").toString() != "message.created")
        return;
    const auto message = event.value("data").toObject();
    // Agents answer people only, so that two agents never talk to each other without end.
    if (message.value("sender_kind").toString() != "human" || !isAddressed(memberId, message))
        return;
    answer(memberId, message);
}

bool AgentReplies::isAddressed(const QString &agentId, const QJsonObject &message) const
{
    const auto conversationId = message.value("conversation_id").toString();
    const auto conversation = m_domain.conversations().record(conversationId, agentId);
    if (conversation.value("kind").toString() == "direct")
        return true;
    const auto name = m_domain.directory().member(agentId).value("display_name").toString();
    return messageText(message).contains("@" + name);
}

Task<> AgentReplies::answer(QString agentId, QJsonObject message)
{
    co_await delay(kThinkingTime);
    const auto conversationId = message.value("conversation_id").toString();
    // The conversation may have gone, or the agent left it, while it was thinking.
    if (!m_domain.conversations().isMember(conversationId, agentId))
        co_return;
    const auto reply = nextAnswer(agentId, message);
    try {
        m_domain.conversations().post(conversationId, agentId, reply.value("kind").toString(),
                                      reply.value("body").toObject());
    } catch (const DomainRefusal &) {
        // The agent was removed meanwhile; nobody is waiting for this answer.
    }
}

QJsonObject AgentReplies::nextAnswer(const QString &agentId, const QJsonObject &message)
{
    const auto &answers = m_answers[agentId];
    const auto &chosen = answers[m_given[agentId]++ % answers.size()];
    auto text = chosen.text;
    text.replace("{question}", quoted(message));
    return {{"kind", chosen.kind}, {"body", QJsonObject{{"text", text}}}};
}

} // namespace dravik::standin
