// The card of an assignment that waits for a digital employee's direct manager: who goes where and the assignment's
// status, read again every 5 s while its outcome is open, with approve and reject for the approving manager alone.
// Only the latest read applies, so an answer that arrives late never brings back a decided assignment.
#pragma once

#include "base/clock.h"
#include "base/task.h"
#include "core/agents/assignment_record.h"
#include "ui/agents/secure_form_context.h"

#include <QWidget>

#include <optional>

namespace dravik {

class AppState;
class Button;
class Label;

class AssignmentApprovalCard : public QWidget {
    Q_OBJECT

public:
    static inline const QString kLoading = "正在读取…";
    static inline const QString kUnavailable = "外派不可用";
    static inline const QString kReadFailed = "无法读取外派状态，请刷新";
    static inline const QString kDecisionFailed = "未能确认操作结果，请刷新状态";
    static constexpr Duration kPollInterval = 5s;
    // A card, not a line: its buttons and texts have room beside each other.
    static constexpr int kLeastWidth = 240;

    AssignmentApprovalCard(AppState &state, QString conversationId, QString assignmentId, QWidget *parent = nullptr);

    const std::optional<AgentAssignmentRecord> &assignment() const { return m_assignment; }
    bool isPolling() const { return m_poll.isActive(); }

private:
    AppState &m_state;
    QString m_conversationId;
    QString m_assignmentId;
    SecureFormContext m_context;
    std::optional<AgentAssignmentRecord> m_assignment;
    QString m_error;
    bool m_busy = false;
    quint64 m_readRevision = 0;
    Timer m_poll;

    Label *m_route;
    Label *m_status;
    QWidget *m_decisions;
    Button *m_reject;
    Button *m_approve;
    Button *m_errorButton;

    bool current() const { return m_context.current(); }
    bool decides() const;
    void render();
    Task<> refresh();
    Task<> decide(QString decision);
};

} // namespace dravik
