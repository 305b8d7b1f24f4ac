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

std::optional<QString> TaskRecord::step() const
{
    return optionalText("step");
}

std::optional<qint64> TaskRecord::progress() const
{
    return optionalInteger("progress");
}

QString TaskRecord::summary() const
{
    return text("summary");
}

std::optional<QDateTime> TaskRecord::updatedAt() const
{
    return time("updated_at");
}

QStringList TaskRecord::resultFileIds() const
{
    return texts("result_file_ids");
}

} // namespace dravik
