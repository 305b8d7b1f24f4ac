/*
 * Reads a task's JSON by key. Status, progress and update time can each be read in two forms, one
 * for the program to work with and one closer to what was sent, so choose by whether the value is
 * used or shown.
 */
#include "core/records/task_record.h"

namespace dravik {

std::optional<QString> TaskRecord::conversationId() const
{
    return optionalText("conversation_id");
}

QString TaskRecord::agentId() const
{
    return text("agent_id");
}

QString TaskRecord::title() const
{
    return text("title");
}

QString TaskRecord::status() const
{
    return text("status");
}

QJsonValue TaskRecord::rawStatus() const
{
    return value("status");
}

std::optional<QString> TaskRecord::step() const
{
    return optionalText("step");
}

std::optional<qint64> TaskRecord::progress() const
{
    return optionalInteger("progress");
}

std::optional<double> TaskRecord::reportedProgress() const
{
    const QJsonValue found = value("progress");
    // A progress of 42.5 comes back as 42.5; the text "42" or a missing key gives nothing.
    return found.isDouble() ? std::optional(found.toDouble()) : std::nullopt;
}

QString TaskRecord::summary() const
{
    return text("summary");
}

std::optional<QDateTime> TaskRecord::updatedAt() const
{
    return time("updated_at");
}

QString TaskRecord::updatedAtText() const
{
    return text("updated_at");
}

QStringList TaskRecord::resultFileIds() const
{
    return texts("result_file_ids");
}

} // namespace dravik
