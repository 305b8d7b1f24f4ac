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
    std::optional<QString> step() const;
    // In percent, 0 to 100.
    std::optional<qint64> progress() const;
    QString summary() const;
    std::optional<QDateTime> updatedAt() const;
    QStringList resultFileIds() const;
};

} // namespace dravik
