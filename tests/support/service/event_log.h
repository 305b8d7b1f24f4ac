// The service's event log: one numbered log for each member, read page by page from a cursor and acknowledged.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <optional>

namespace dravik::standin {

class EventLog : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kLargestPage = 100;

    struct Page {
        QList<QJsonObject> items;
        qint64 nextCursor = 0;
    };

    // Appends one event to the member's log and returns it with its id.
    QJsonObject append(const QString &memberId, const QString &type, const QJsonObject &data,
                       const std::optional<QString> &conversationId = std::nullopt);

    // The events after the cursor, at most kLargestPage of them.
    Page page(const QString &memberId, qint64 cursor, qint64 limit) const;
    // The id of the member's newest event; 0 for an empty log.
    qint64 head(const QString &memberId) const;
    QList<QJsonObject> events(const QString &memberId) const;

    // Fails when the cursor lies beyond the log.
    void acknowledge(const QString &memberId, qint64 cursor);
    // The highest cursor the member acknowledged; 0 when none.
    qint64 acknowledged(const QString &memberId) const;

signals:
    void appended(const QString &memberId, const QJsonObject &event);

private:
    QHash<QString, QList<QJsonObject>> m_logs;
    QHash<QString, qint64> m_acknowledged;
};

} // namespace dravik::standin
