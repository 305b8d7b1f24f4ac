/*
 * Reads an agent assignment and words it for its card, as a route from source to target and a
 * status label. The id, status and manager id are read with text(), while the names on the card go
 * through json::textForm.
 */
#include "core/agents/assignment_record.h"

#include <QHash>

namespace dravik {

QString AgentAssignmentRecord::id() const
{
    return text("id");
}

QString AgentAssignmentRecord::status() const
{
    return text("status");
}

QString AgentAssignmentRecord::approvalManagerId() const
{
    return text("approval_manager_id");
}

// The organization's name wins over its slug: without a source name, and with only the slug
// "acme", the line is "员工 → acme".
QString AgentAssignmentRecord::routeLine() const
{
    const QString source = has("source_display_name") ? json::textForm(value("source_display_name")) : "员工";
    QString target = "目标组织";
    if (has("target_org_name"))
        target = json::textForm(value("target_org_name"));
    else if (has("target_org_slug"))
        target = json::textForm(value("target_org_slug"));
    return source + " → " + target;
}

QString AgentAssignmentRecord::statusLabel() const
{
    static const QHash<QString, QString> labels = {
        {"awaiting_approval", "等待直属领导确认"},
        {"approved", "已确认，等待加入"},
        {"rejected", "已拒绝"},
        {"active", "已加入，运行状态待确认"},
        {"revoked", "已撤回"},
        {"expired", "已过期"},
    };
    // The fallback reads the field again through textForm, so an unlisted status still shows
    // something.
    return labels.value(status(), json::textForm(value("status")));
}

std::optional<AgentAssignmentRecord> AgentAssignmentReply::assignment() const
{
    return optionalRecord<AgentAssignmentRecord>("assignment");
}

} // namespace dravik
