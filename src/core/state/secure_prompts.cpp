/*
 * Holds the offered keys twice: a set answers quickly whether a key is known, and a queue keeps
 * their order of arrival so the oldest can be dropped. Both must always change together.
 */
#include "core/state/secure_prompts.h"

#include <algorithm>

namespace dravik {

bool SecurePrompts::offer(qint64 generation, const QString &conversationId, const QString &requestId)
{
    const auto made = key(generation, conversationId, requestId);
    if (m_keys.contains(made))
        return false;
    m_keys.insert(made);
    m_order.push_back(made);
    // The 501st key pushes out the oldest, whose prompt then counts as new again.
    if (qsizetype(m_order.size()) > kMaxKeys) {
        m_keys.remove(m_order.front());
        m_order.pop_front();
    }
    return true;
}

void SecurePrompts::retry(qint64 generation, const QString &conversationId, const QString &requestId)
{
    const auto made = key(generation, conversationId, requestId);
    if (!m_keys.remove(made))
        return;
    m_order.erase(std::find(m_order.begin(), m_order.end(), made));
}

QString SecurePrompts::key(qint64 generation, const QString &conversationId, const QString &requestId)
{
    // NUL cannot occur in the ids, so no two triples give the same key.
    return QString::number(generation) + QChar(u'\0') + conversationId + QChar(u'\0') + requestId;
}

} // namespace dravik
