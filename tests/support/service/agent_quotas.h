// Digital employees' weekly usage and their quota reset cards. Tests set an employee's usage record as the service
// would send it, any shape allowed, and give it cards; spending a card zeroes the week's use. Only colleagues in the
// employee's organization may look, and only people may see or spend cards.
#pragma once

#include "support/service/directory.h"
#include "support/service/domain_routes.h"

#include <QDateTime>

namespace dravik::standin {

class AgentQuotas {
public:
    explicit AgentQuotas(Directory &directory)
        : m_directory(directory)
    {
    }

    // GET /agents/{agent}/weekly-usage, GET /agents/{agent}/quota-reset-cards and
    // POST /agents/{agent}/quota-reset-cards/{card}/use.
    void addRoutes(DomainRoutes &routes);

    void setUsage(const QString &agentId, const QJsonObject &record) { m_usage.insert(agentId, record); }
    QJsonObject usage(const QString &agentId) const { return m_usage.value(agentId); }
    QString addCard(const QString &agentId, const QDateTime &expiresAt);
    void markUsed(const QString &cardId) { m_used.insert(cardId); }
    bool isUsed(const QString &cardId) const { return m_used.contains(cardId); }

private:
    struct Card {
        QString id;
        QString agentId;
        QDateTime expiresAt;
    };

    void checkAgent(const DomainCall &call, bool peopleOnly) const;
    void use(const DomainCall &call);

    Directory &m_directory;
    QHash<QString, QJsonObject> m_usage;
    QList<Card> m_cards;
    QSet<QString> m_used;
    int m_madeCards = 0;
};

} // namespace dravik::standin
