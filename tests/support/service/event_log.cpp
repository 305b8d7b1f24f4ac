/*
 * Keeps a separate append-only list of events for each member and announces each new event through
 * a signal. Ids count up from 1 without gaps, so a cursor is both the id of the last event read
 * and the index of the next one. Paging and acknowledging both rely on this.
 */
#include "support/service/event_log.h"

#include "base/clock.h"
#include "base/time.h"
#include "support/service/domain_refusal.h"

#include <algorithm>

namespace dravik::standin {

QJsonObject EventLog::append(const QString &memberId, const QString &type, const QJsonObject &data,
                             const std::optional<QString> &conversationId)
{
    auto &log = m_logs[memberId];
    QJsonObject event{
        {"id", qint64(log.size() + 1)},
        {"type", type},
        {"data", data},
        {"created_at", formatTime(now())},
    };
    if (conversationId)
        event.insert("conversation_id", *conversationId);
    log.append(event);
    // Emitted after the event is stored, so a slot that asks for head() already sees it.
    emit appended(memberId, event);
    return event;
}

EventLog::Page EventLog::page(const QString &memberId, qint64 cursor, qint64 limit) const
{
    const auto log = m_logs.value(memberId);
    // With 10 events, cursor 3 and limit 2 give ids 4 and 5 and a next cursor of 5. A cursor of 12
    // gives no items and stays 12, since nextCursor never falls below the cursor passed in. A
    // limit of 0 is raised to 1.
    const auto first = std::clamp<qint64>(cursor, 0, log.size());
    const auto count = std::min(std::clamp<qint64>(limit, 1, kLargestPage), log.size() - first);
    Page page;
    page.items = log.mid(first, count);
    page.nextCursor = std::max(cursor, first + count);
    return page;
}

qint64 EventLog::head(const QString &memberId) const
{
    return m_logs.value(memberId).size();
}

QList<QJsonObject> EventLog::events(const QString &memberId) const
{
    return m_logs.value(memberId);
}

void EventLog::acknowledge(const QString &memberId, qint64 cursor)
{
    if (cursor < 0 || cursor > head(memberId))
        throw DomainRefusal::badRequest("游标超出事件范围");
    // An older cursor is accepted but doesn't lower the mark: after 7, acknowledging 4 leaves 7.
    m_acknowledged[memberId] = std::max(m_acknowledged.value(memberId), cursor);
}

qint64 EventLog::acknowledged(const QString &memberId) const
{
    return m_acknowledged.value(memberId);
}

} // namespace dravik::standin
