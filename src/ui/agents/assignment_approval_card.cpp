/*
 * Reads one assignment, shows its route and status, and sends the manager's decision. refresh() is
 * the one place that fills m_assignment, and it plans the next read while the status is open;
 * decide() posts and then calls refresh(), so the status shown comes from the service and not from
 * the button pressed. render() derives the widgets from the assignment, the error and the busy
 * flag.
 */
#include "ui/agents/assignment_approval_card.h"

#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/state/session_guard.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

// An approved assignment is still open, because the system has yet to complete the joining of the
// identity. Other statuses end the polling.
bool isOpen(const QString &status)
{
    return status == "awaiting_approval" || status == "approved";
}

} // namespace

AssignmentApprovalCard::AssignmentApprovalCard(AppState &state, QString conversationId, QString assignmentId,
                                               QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_conversationId(std::move(conversationId))
    , m_assignmentId(std::move(assignmentId))
    , m_context(SecureFormContext::capture(state, m_conversationId, SecureFormContext::Hidden::Allowed))
    , m_route(new Label({}, theme::TextStyle::Body))
    , m_status(new Label(kLoading, theme::TextStyle::Body))
    , m_decisions(new QWidget)
    , m_reject(new Button("拒绝", Button::Kind::Text))
    , m_approve(new Button("同意", Button::Kind::Primary))
    , m_errorButton(new Button({}, Button::Kind::Text))
{
    setMinimumWidth(kLeastWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGapSmall);
    column->addWidget(new Label("外派确认", theme::TextStyle::BodyStrong));
    m_route->setObjectName("assignment-route");
    m_route->setWrapping(true);
    column->addWidget(m_route);
    m_status->setObjectName("assignment-status");
    m_status->setColor(theme::kSecondaryText);
    column->addWidget(m_status);
    auto *row = new QHBoxLayout(m_decisions);
    row->setContentsMargins(0, theme::kGapSmall, 0, 0);
    row->setSpacing(theme::kGap);
    for (Button *button : {m_reject, m_approve}) {
        button->setDense(true);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addWidget(m_decisions);
    m_errorButton->setObjectName("assignment-error");
    m_errorButton->setDense(true);
    column->addWidget(m_errorButton, 0, Qt::AlignLeft);
    connect(m_reject, &QAbstractButton::clicked, this, [this] { decide("reject"); });
    connect(m_approve, &QAbstractButton::clicked, this, [this] { decide("approve"); });
    connect(m_errorButton, &QAbstractButton::clicked, this, [this] { refresh(); });
    // Drawn once before the read, so the card shows the loading text with no buttons until the
    // first answer.
    render();
    refresh();
}

// False while no assignment is loaded, so the buttons also disappear after a failed read, which
// clears it.
bool AssignmentApprovalCard::decides() const
{
    return m_assignment && m_assignment->status() == "awaiting_approval" &&
           m_assignment->approvalManagerId() == m_state.userId();
}

void AssignmentApprovalCard::render()
{
    m_route->setVisible(m_assignment.has_value());
    m_route->setText(m_assignment ? m_assignment->routeLine() : QString());
    m_status->setText(m_assignment ? m_assignment->statusLabel() : kLoading);
    m_decisions->setVisible(decides());
    m_reject->setEnabled(!m_busy);
    m_approve->setEnabled(!m_busy);
    m_errorButton->setVisible(!m_error.isEmpty());
    m_errorButton->setLabel(m_error);
    m_errorButton->setEnabled(!m_busy);
}

Task<> AssignmentApprovalCard::refresh()
{
    m_poll.stop();
    // Each read takes the next number. If read 3 starts while read 2 is still waiting, read 2
    // finds 3 in m_readRevision when it returns and leaves without touching the card, whether it
    // succeeded or failed.
    const quint64 revision = ++m_readRevision;
    const auto api = m_context.api;
    try {
        requireClient(api);
        const AgentAssignmentReply reply(co_await api->get(ApiPath("agent-assignments") / m_assignmentId));
        const auto found = reply.assignment();
        // An answer about another assignment is treated like a failed read, so the buttons never
        // act on an id that differs from the one shown.
        if (!found || found->id() != m_assignmentId)
            throw FormatError(kUnavailable);
        if (!current() || revision != m_readRevision)
            co_return;
        m_assignment = found;
        m_error.clear();
        render();
        if (isOpen(m_assignment->status()))
            m_poll.start(kPollInterval, [this] { refresh(); });
    } catch (...) {
        if (!current() || revision != m_readRevision)
            co_return;
        // The polling was stopped at the start and isn't started again here, so after a failure
        // the error button is the way to read anew.
        m_assignment.reset();
        m_error = kReadFailed;
        render();
    }
}

Task<> AssignmentApprovalCard::decide(QString decision)
{
    // decides() also guarantees that m_assignment holds a value, which the route line in the
    // question depends on.
    if (!current() || m_busy || !decides())
        co_return;
    const bool approving = decision == "approve";
    const bool confirmed = co_await confirm(*this, approving ? "同意外派？" : "拒绝外派？",
                                            m_assignment->routeLine() + "\n确认后系统还需完成身份加入。",
                                            {.confirmLabel = "确认", .cancelLabel = "取消", .destructive = !approving});
    // The person may take any time to answer, so the context is checked again before anything is
    // sent.
    if (!confirmed || !current())
        co_return;
    m_busy = true;
    render();
    try {
        co_await m_context.api->request("POST", ApiPath("agent-assignments") / m_assignmentId / "decision",
                                        OrderedJson{{"decision", decision}});
    } catch (...) {
        if (current()) {
            m_error = kDecisionFailed;
            render();
        }
    }
    // When the context has ended, the card is left as it is, with no redraw and no further read.
    if (!current())
        co_return;
    m_busy = false;
    render();
    // Read again even after a failed request, since an error doesn't tell whether the service had
    // already taken the decision.
    co_await refresh();
}

} // namespace dravik
