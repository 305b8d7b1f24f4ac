// A piece of work an agent carries out, as the work tab lists it.
#pragma once

#include "base/record.h"

namespace dravik {

class TaskRecord : public Record {
public:
    using Record::Record;

    std::optional<QString> conversationId() const;
    QString agentId() const;
    QString title() const;
    QString status() const;
    // The status as the service sent it, for showing values the client doesn't know.
    QJsonValue rawStatus() const;
    std::optional<QString> step() const;
    // In percent, 0 to 100.
    std::optional<qint64> progress() const;
    // The progress as the service sent it: any number, shown as it came.
    std::optional<double> reportedProgress() const;
    QString summary() const;
    std::optional<QDateTime> updatedAt() const;
    // The update time as the service wrote it; also orders tasks, newest first.
    QString updatedAtText() const;
    QStringList resultFileIds() const;
};

} // namespace dravik
