// The page where an administrator invites one human colleague at a time: an optional name and department, an
// invitation valid for 24 hours whose text is shown once, right after its creation, and is never stored; and the
// invitations already sent, with their state, to revoke those not yet used.
#pragma once

#include "base/task.h"
#include "core/admin/admin_records.h"
#include "core/state/organization_scope.h"
#include "ui/kit/page.h"

#include <QSet>

#include <optional>

class QVBoxLayout;

namespace dravik {

class AppState;
class Button;
class DepartmentField;
class IconButton;
class Label;
class ManagedBody;
class ProgressBar;
class TextArea;
class TextField;
class Tile;

class HumanInvitationPage : public Page {
    Q_OBJECT

public:
    static constexpr int kValidityHours = 24;
    static constexpr int kNameLength = 60;

    explicit HumanInvitationPage(AppState &state, QWidget *parent = nullptr);

    Task<> create();
    Task<> loadInvitations();
    Task<> revoke(HumanInvitationRecord record);

    bool isCreating() const { return m_creating; }
    bool isLoading() const { return m_loading; }
    const std::optional<HumanInvitationRecord> &created() const { return m_created; }
    const QList<HumanInvitationRecord> &invitations() const { return m_invitations; }
    // The rows in order, each named "invitation-" and its id.
    QList<Tile *> rows() const;
    TextField &name() const { return *m_name; }

private:
    struct Row {
        QString id;
        Tile *tile;
        Button *revoke;
    };

    bool unchanged(const std::shared_ptr<Api> &api, const QString &userId) const;
    void authorityChanged();
    void update();
    void updateRows();

    AppState &m_state;
    OrganizationScope m_scope;
    QString m_departmentId;
    bool m_creating = false;
    QString m_createError;
    std::optional<HumanInvitationRecord> m_created;
    QList<HumanInvitationRecord> m_invitations;
    bool m_loading = true;
    QString m_listError;
    QSet<QString> m_revoking;
    quint64 m_loadGeneration = 0;

    ManagedBody *m_body;
    IconButton *m_refresh;
    QWidget *m_form;
    TextField *m_name;
    DepartmentField *m_department;
    Button *m_create;
    QWidget *m_oneTime;
    Label *m_expiry;
    TextArea *m_text;
    Label *m_createErrorLine;
    ProgressBar *m_progress;
    Label *m_listErrorLine;
    Label *m_empty;
    QWidget *m_rowsCard;
    QVBoxLayout *m_rowsColumn;
    QList<Row> m_rows;
};

} // namespace dravik
