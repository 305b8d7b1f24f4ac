// Every member of the organization with what they are and where they belong, for administrators; a member leads to
// their details, where roles, departments and managers are changed.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "core/state/organization_scope.h"
#include "ui/home/record_list_model.h"
#include "ui/kit/page.h"

namespace dravik {

class AppState;
class ManagedBody;
class TileList;

class OrganizationMembersPage : public Page {
    Q_OBJECT

public:
    struct Row {
        QString id;
        MemberRecord member;
        QString subtitle;
    };

    explicit OrganizationMembersPage(AppState &state, QWidget *parent = nullptr);

    TileList &list() const { return *m_list; }
    ManagedBody &managedBody() const { return *m_body; }

private:
    void update();
    Task<> openDetails(QString memberId);

    AppState &m_state;
    OrganizationScope m_scope;
    ManagedBody *m_body;
    TileList *m_list;
    RecordListModel<Row> *m_model;
};

} // namespace dravik
