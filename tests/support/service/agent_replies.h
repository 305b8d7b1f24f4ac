// Agents that answer what people write to them: in a direct conversation every message, in a group only one that
// names the agent as "@name". The answer comes a moment later and is sent as any member sends, so it reaches the
// members' event logs and change signals like every other message. Each agent goes through its own answers in turn.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "support/service/service_domain.h"

#include <QHash>
#include <QObject>

namespace dravik::standin {

struct AgentAnswer {
    // "text" or "markdown".
    QString kind;
    // "{question}" stands for the start of what the agent was asked; a secret is never repeated.
    QString text;
};

class AgentReplies : public QObject {
    Q_OBJECT

public:
    // How long an agent seems to think before it answers.
    static constexpr Duration kThinkingTime = 1500ms;

    explicit AgentReplies(ServiceDomain &domain, QObject *parent = nullptr);

    // From now on the agent answers, with these answers in turn.
    void answerAs(const QString &agentId, const QList<AgentAnswer> &answers);

private:
    void heard(const QString &memberId, const QJsonObject &event);
    bool isAddressed(const QString &agentId, const QJsonObject &message) const;
    Task<> answer(QString agentId, QJsonObject message);
    QJsonObject nextAnswer(const QString &agentId, const QJsonObject &message);

    ServiceDomain &m_domain;
    QHash<QString, QList<AgentAnswer>> m_answers;
    QHash<QString, qsizetype> m_given;
};

} // namespace dravik::standin
