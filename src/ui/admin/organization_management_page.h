// The administration hub of the current organization: its name, what administration here means, and the way to
// members and roles, departments and the two kinds of invitation. It turns into a notice for good once the user may
// no longer manage the organization it opened for.
#pragma once

#include "base/task.h"
#include "core/state/organization_scope.h"
#include "ui/kit/page.h"

namespace dravik {

class AppState;
class Label;
class ManagedBody;
class Tile;

class OrganizationManagementPage : public Page {
    Q_OBJECT

public:
    static inline const QString kLostRight = QStringLiteral("管理权限已变更，请返回组织页面");

    explicit OrganizationManagementPage(AppState &state, QWidget *parent = nullptr);

    ManagedBody &managedBody() const { return *m_body; }

private:
    void update();
    Task<> open(Entry *page);

    AppState &m_state;
    OrganizationScope m_scope;
    ManagedBody *m_body;
    Label *m_name;
    Tile *m_departments;
};

} // namespace dravik
