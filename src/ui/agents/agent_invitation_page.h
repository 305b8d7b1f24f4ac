// The page on which an organization administrator invites an AI agent to join as a digital employee. The service
// makes an invitation and hands out its one-time code; the page turns it into one connection instruction, which is
// shown here once, copied by the administrator into the agent host, and forgotten when the page closes or the
// administrator loses the right to invite.
#pragma once

#include "base/task.h"
#include "core/agents/agent_invitation_record.h"
#include "core/state/organization_scope.h"
#include "ui/kit/page.h"

#include <optional>

class QStackedWidget;

namespace dravik {

class AppState;
class Button;
class Label;
class TextField;

class AgentInvitationPage : public Page {
    Q_OBJECT

public:
    static constexpr int kLongestName = 60;
    static inline const QString kNotManager = "仅组织管理员可以创建邀请码";
    static inline const QString kNameMissing = "请填写数字员工名称";
    static inline const QString kCopied = "接入指令已复制";

    explicit AgentInvitationPage(AppState &state, QWidget *parent = nullptr);
    ~AgentInvitationPage() override;

    // Empty until an invitation has been made.
    QString instruction() const;

private:
    AppState &m_state;
    OrganizationScope m_scope;
    QString m_departmentId;
    bool m_busy = false;
    QString m_error;
    std::optional<AgentInvitationRecord> m_invitation;

    QStackedWidget *m_views;
    TextField *m_name = nullptr;
    Label *m_counter = nullptr;
    Label *m_errorLabel = nullptr;
    Button *m_create = nullptr;
    QWidget *m_result = nullptr;

    QWidget *buildForm();
    QWidget *buildResult();
    void render();
    void authorityChanged();
    void limitName();
    void copy();
    Task<> create();
};

} // namespace dravik
