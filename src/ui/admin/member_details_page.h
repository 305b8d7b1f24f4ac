// A member's details: avatar, name, kind and role, department, and for digital employees the direct manager. An
// administrator of the organization also changes the role, the department and the manager here, and declares an
// agent's runtime metadata. With its send-message button enabled, for anyone but the signed-in user, "发送消息"
// closes the page with true, and whoever opened it starts a direct conversation.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "core/state/organization_scope.h"
#include "ui/admin/runtime_metadata_panel.h"
#include "ui/kit/page.h"

#include <QPointer>

class QVBoxLayout;

namespace dravik {

class AppState;
class Button;
class IconButton;
class Label;
class ManagedBody;
class PersonAvatar;
class ProgressBar;
class Tile;
class WeeklyUsageRow;

class MemberDetailsPage : public Page {
    Q_OBJECT

public:
    static inline const QString kUnavailable = QStringLiteral("成员不可用或组织已切换，请返回通讯录");

    MemberDetailsPage(AppState &state, QString memberId, bool canSendMessage, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    RuntimeMetadataPanel *runtimePanel() const { return m_panel; }
    // Agents only.
    WeeklyUsageRow *usageRow() const { return m_usage; }

    Task<> changeRole();
    Task<> changeManager();
    Task<> changeDepartment();

private:
    enum class Change { Role, Department, Manager };

    std::optional<MemberRecord> shownMember() const;
    Task<> run(Change change, QString value);
    void update();
    void updatePanel(const MemberRecord &member, bool manageable);

    AppState &m_state;
    QString m_memberId;
    bool m_canSendMessage;
    OrganizationScope m_scope;
    bool m_busy = false;

    ManagedBody *m_body;
    PersonAvatar *m_avatar;
    Label *m_name;
    Label *m_role;
    Tile *m_department;
    IconButton *m_editDepartment;
    Tile *m_assigned;
    Tile *m_manager;
    IconButton *m_editManager;
    Button *m_roleButton;
    ProgressBar *m_progress;
    Button *m_send;
    QPointer<RuntimeMetadataPanel> m_panel;
    QVBoxLayout *m_facts = nullptr;
    WeeklyUsageRow *m_usage = nullptr;
};

} // namespace dravik
