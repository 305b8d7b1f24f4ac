/*
 * Shows the department tree as one tile per department and sends its changes to the service one at
 * a time. A click leads through a dialog, menu or confirmation to mutate(), which sends the
 * request and then loads the departments again; reload() only reads. Results reach the widgets
 * through update(), which sets them from the shared state, the busy flag and the error text, and
 * which also runs whenever AppState reports a change. The right to manage is asked again after
 * waits, since it can be lost while a dialog or request is open.
 */
#include "ui/admin/departments_page.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/app_state.h"
#include "core/text/departments.h"
#include "ui/admin/department_dialog.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/tile_rows.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/gestures.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 800;

// The limit keeps deep levels from pushing the name out of the tile: depth 3 gives 42, depth 5
// gives 70, and depth 6 would give 84 but stays at 70.
int indentOf(int depth)
{
    return std::clamp(depth * DepartmentsPage::kIndentPerLevel, 0, DepartmentsPage::kLargestIndent);
}

// A FormatError gives an empty tree, so that it does not escape from update(), which runs in the
// constructor and on state changes.
QList<DepartmentEntry> treeOf(const QList<DepartmentRecord> &departments)
{
    try {
        return departmentTree(departments);
    } catch (const FormatError &) {
        return {};
    }
}

} // namespace

DepartmentsPage::DepartmentsPage(AppState &state, QWidget *parent)
    : Page("部门管理", parent)
    , m_state(state)
    , m_scope(state)
    , m_body(new ManagedBody(kMaximumWidth, "管理权限已变更，请返回", ManagedBody::Scrolling::Pane))
    , m_add(new IconButton(Icon("plus"), "新增部门"))
    , m_progress(new ProgressBar)
    , m_errorBanner(new Banner(Banner::Kind::Error))
    , m_empty(new Label("暂无部门，可先新增根部门"))
{
    setObjectName("departments-page");
    m_add->setObjectName("department-add");
    addAction(m_add);
    m_progress->setIndeterminate(true);
    m_progress->hide();
    m_errorBanner->setObjectName("departments-error");
    m_errorBanner->setAction("重试");
    m_errorBanner->hide();
    m_empty->setObjectName("departments-empty");
    m_empty->setColor(theme::kSecondaryText);

    auto &column = m_body->column();
    column.addWidget(noteLabel("按层级整理通讯录。部门不会自动建群或授予其他权限。"));
    column.addWidget(m_progress);
    column.addWidget(m_errorBanner);
    column.addWidget(m_empty);
    auto *rows = new Card;
    m_rowsColumn = new QVBoxLayout(rows);
    m_rowsColumn->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    m_rowsColumn->setSpacing(0);
    column.addWidget(rows);
    setBody(m_body);
    if (auto *pane = m_body->findChild<QScrollArea *>())
        new PullToRefresh(*pane, [this] { return reload(); });

    connect(m_add, &QAbstractButton::clicked, this, [this] { edit(std::nullopt); });
    connect(m_errorBanner, &Banner::actionPressed, this, [this] { reload(); });
    connect(&m_state, &AppState::changed, this, &DepartmentsPage::update);
    // Shows the departments the state already holds, before the reload started next has an answer.
    update();
    reload();
}

QList<Tile *> DepartmentsPage::rows() const
{
    return tilesOf(m_rows);
}

Task<> DepartmentsPage::reload()
{
    if (!m_scope.canManage())
        co_return;
    // The failure is kept rather than shown in the handler, so that success and failure pass the
    // same check of rights below.
    std::exception_ptr failure;
    try {
        co_await m_state.loadDepartments();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!m_scope.canManage())
        co_return;
    // An error line that stays after a good reload would report a failure that is over.
    setError(failure ? errorText(failure) : QString());
}

// parentId goes only to the dialog; the request body is built from what the dialog returns, so a
// parent reaches the service only by that way.
Task<> DepartmentsPage::edit(std::optional<DepartmentRecord> department, QString parentId)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_scope.canManage() || m_busy)
        co_return;
    const QVariant result = co_await navigator->open(new DepartmentDialog(m_state.departments(), department, parentId));
    // A dialog that ends without a value changes nothing. The busy flag is not asked again here
    // because mutate() does so itself.
    if (!result.isValid() || result.isNull() || !m_scope.canManage())
        co_return;
    const OrderedJson body = DepartmentDialog::body(result);
    // An existing department is patched under its own id, a new one is posted to the collection.
    if (department)
        co_await mutate("PATCH", ApiPath("departments") / department->id(), body);
    else
        co_await mutate("POST", ApiPath("departments"), body);
}

Task<> DepartmentsPage::remove(DepartmentRecord department)
{
    const bool yes = co_await confirm(*this, "删除部门", "删除“" + department.name() + "”？请先移走成员和子部门。",
                                      {.confirmLabel = "删除", .destructive = true});
    if (!yes || !m_scope.canManage())
        co_return;
    co_await mutate("DELETE", ApiPath("departments") / department.id(), std::nullopt);
}

// The one path for every write. The arguments are taken by value and so live in the coroutine,
// where they outlast the temporaries the callers pass.
Task<> DepartmentsPage::mutate(QByteArray method, ApiPath path, std::optional<OrderedJson> body)
{
    const auto api = m_state.api();
    if (!m_scope.canManage() || m_busy || !api)
        co_return;
    // Nothing waits between the check of m_busy and this call, so a second write cannot start in
    // between.
    setBusy(true);
    setError({});
    std::exception_ptr failure;
    try {
        co_await api->request(method, path, body);
        // The reading shares the try block with the write, so the error line can stem from either
        // of them.
        if (m_scope.canManage())
            co_await m_state.loadDepartments();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && m_scope.canManage())
        setError(errorText(failure));
    // Reached after success and failure alike, and also when the right to manage has gone;
    // otherwise the buttons would stay disabled.
    setBusy(false);
}

Task<> DepartmentsPage::openMenu(QString departmentId)
{
    const auto found =
        std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) { return row.id == departmentId; });
    if (found == m_rows.cend() || m_busy)
        co_return;
    // A copy is taken because the state may replace its list while the menu is open. For the same
    // reason the row found above is used only to open the menu, not after the wait.
    std::optional<DepartmentRecord> department;
    for (const DepartmentRecord &each : m_state.departments()) {
        if (each.id() == departmentId)
            department = each;
    }
    if (!department)
        co_return;
    const auto chosen =
        co_await openMenuBelow(*found->menu, {
                                                 {.value = "add", .text = "新增子部门"},
                                                 {.value = "edit", .text = "编辑部门"},
                                                 {.value = "delete", .text = "删除部门", .destructive = true},
                                             });
    // A new child passes only the id of its parent; editing and deleting pass the copied record.
    // Any other answer, such as none, does nothing.
    if (chosen == "add")
        co_await edit(std::nullopt, departmentId);
    else if (chosen == "edit")
        co_await edit(department);
    else if (chosen == "delete")
        co_await remove(*department);
}

void DepartmentsPage::setBusy(bool busy)
{
    m_busy = busy;
    update();
}

void DepartmentsPage::setError(QString error)
{
    m_error = std::move(error);
    update();
}

void DepartmentsPage::update()
{
    const bool manageable = m_scope.canManage();
    m_body->setManageable(manageable);
    m_add->setVisible(manageable);
    m_add->setEnabled(!m_busy);
    m_progress->setVisible(m_busy);
    m_errorBanner->setText(m_error);
    m_errorBanner->setVisible(!m_error.isEmpty());
    m_empty->setVisible(m_state.departments().isEmpty());
    updateRows();
}

// Works in two steps: tiles are built only when keepRows() says the present ones do not fit the
// ids, then every tile gets its current texts. A rename or a new depth therefore shows without new
// tiles.
void DepartmentsPage::updateRows()
{
    const auto tree = treeOf(m_state.departments());
    QStringList ids;
    for (const DepartmentEntry &entry : tree)
        ids.append(entry.department.id());
    if (!keepRows(m_rows, ids)) {
        for (const QString &id : ids) {
            auto *tile = new Tile;
            tile->setObjectName("department-" + id);
            // A wrapper around the icon whose left margin carries the indentation, so that a
            // changed depth needs only a new margin.
            auto *indent = new QWidget;
            auto *leading = new QHBoxLayout(indent);
            leading->setContentsMargins(0, 0, 0, 0);
            leading->addWidget(new IconView(Icon("folder", Icon::Shape::Outlined)));
            tile->setLeading(indent);
            auto *menu = new IconButton(Icon("dots-vertical"), "部门操作");
            menu->setObjectName("department-menu-" + id);
            tile->addTrailing(menu);
            // The button holds the id and not the record, so openMenu() works with the department
            // as it is at the time of the click.
            connect(menu, &QAbstractButton::clicked, this, [this, id] { openMenu(id); });
            m_rowsColumn->addWidget(tile);
            m_rows.append({id, tile, indent, menu});
        }
    }
    // Rows and tree are matched by index, which holds only while m_rows has the same length and
    // order as ids.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const DepartmentEntry &entry = tree.at(i);
        const Row &row = m_rows.at(i);
        // Counts only members placed directly in the department: with two of its own and three in
        // a child, the parent shows 2.
        qsizetype members = 0;
        for (const MemberRecord &member : m_state.members()) {
            if (member.departmentId() == entry.department.id())
                ++members;
        }
        row.tile->setTitle(entry.department.name());
        row.tile->setSubtitle(QString::number(members) + " 位成员");
        row.indent->layout()->setContentsMargins(indentOf(entry.depth), 0, 0, 0);
        row.menu->setEnabled(!m_busy);
    }
    // The layout's parent is the card around the rows; hiding it keeps an empty card from showing.
    m_rowsColumn->parentWidget()->setVisible(!m_rows.isEmpty());
}

} // namespace dravik
