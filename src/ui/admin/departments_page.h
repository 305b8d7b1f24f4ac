// The department tree of the organization, for administrators: departments are created, renamed, moved and
// deleted one write at a time, and the list always comes afresh from the service after a write. A reload that
// succeeds clears an earlier error line.
#pragma once

#include "base/json.h"
#include "base/task.h"
#include "core/api/api_path.h"
#include "core/records/department_record.h"
#include "core/state/organization_scope.h"
#include "ui/kit/page.h"

#include <optional>

class QVBoxLayout;

namespace dravik {

class AppState;
class Banner;
class IconButton;
class Label;
class ManagedBody;
class ProgressBar;
class Tile;

class DepartmentsPage : public Page {
    Q_OBJECT

public:
    static constexpr int kIndentPerLevel = 14;
    static constexpr int kLargestIndent = 70;

    explicit DepartmentsPage(AppState &state, QWidget *parent = nullptr);

    Task<> reload();
    // Creates a department below the parent when none is given, else edits it.
    Task<> edit(std::optional<DepartmentRecord> department, QString parentId = {});
    Task<> remove(DepartmentRecord department);

    bool isBusy() const { return m_busy; }
    const QString &error() const { return m_error; }
    ManagedBody &managedBody() const { return *m_body; }
    // The tree's rows in order, each named "department-" and its id.
    QList<Tile *> rows() const;

private:
    struct Row {
        QString id;
        Tile *tile;
        QWidget *indent;
        IconButton *menu;
    };

    Task<> mutate(QByteArray method, ApiPath path, std::optional<OrderedJson> body);
    Task<> openMenu(QString departmentId);
    void setBusy(bool busy);
    void setError(QString error);
    void update();
    void updateRows();

    AppState &m_state;
    OrganizationScope m_scope;
    ManagedBody *m_body;
    IconButton *m_add;
    ProgressBar *m_progress;
    Banner *m_errorBanner;
    Label *m_empty;
    QVBoxLayout *m_rowsColumn;
    QList<Row> m_rows;
    bool m_busy = false;
    QString m_error;
};

} // namespace dravik
