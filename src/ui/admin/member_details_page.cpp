/*
 * Shows one member's details and lets an administrator change the role, department or direct
 * manager. The page keeps only the member's id and reads the record anew on every application
 * change, so update() is the one place that fills the widgets and decides what is visible. Each
 * change first asks the user through a dialog and then goes through run(), which allows one at a
 * time, reports a failure and refreshes the page.
 */
#include "ui/admin/member_details_page.h"

#include "core/state/app_state.h"
#include "core/state/directory.h"
#include "ui/admin/choice_dialog.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/member_department_dialog.h"
#include "ui/admin/runtime_metadata_panel.h"
#include "ui/common/person_avatar.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"
#include "ui/profile/weekly_usage_row.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 720;
constexpr int kAvatarSize = 54;

// The agent test comes first, so a digital employee is never labelled an administrator, whatever
// its admin flag says.
QString roleLabel(const MemberRecord &member)
{
    if (member.isAgent())
        return "数字员工";
    return member.isAdmin() ? "组织管理员" : "真人同事";
}

} // namespace

// The usage row and the runtime panel are not built here, since they depend on the kind of member;
// update() adds them once the record is known.
MemberDetailsPage::MemberDetailsPage(AppState &state, QString memberId, bool canSendMessage, QWidget *parent)
    : Page("成员详情", parent)
    , m_state(state)
    , m_memberId(std::move(memberId))
    , m_canSendMessage(canSendMessage)
    , m_scope(state)
    , m_body(new ManagedBody(kMaximumWidth, kUnavailable, ManagedBody::Scrolling::Pane))
    , m_avatar(new PersonAvatar(state, std::nullopt, {.size = kAvatarSize}))
    , m_name(new Label({}, theme::TextStyle::Heading))
    , m_role(new Label({}, theme::TextStyle::Caption))
    , m_department(new Tile("所属部门"))
    , m_editDepartment(new IconButton(Icon("pencil", Icon::Shape::Outlined), "设置所属部门"))
    , m_assigned(new Tile("外派员工"))
    , m_manager(new Tile("直属领导"))
    , m_editManager(new IconButton(Icon("pencil", Icon::Shape::Outlined), "设置直属领导"))
    , m_roleButton(new Button({}, Button::Kind::Secondary))
    , m_progress(new ProgressBar)
    , m_send(new Button("发送消息", Button::Kind::Primary))
{
    setObjectName("member-details-page");
    m_name->setObjectName("member-details-name");
    m_role->setObjectName("member-details-role");
    m_role->setColor(theme::kSecondaryText);
    m_department->setObjectName("member-details-department");
    m_editDepartment->setObjectName("member-details-edit-department");
    m_department->addTrailing(m_editDepartment);
    m_assigned->setObjectName("member-details-assigned");
    m_manager->setObjectName("member-details-manager");
    m_editManager->setObjectName("member-details-edit-manager");
    m_manager->addTrailing(m_editManager);
    m_roleButton->setObjectName("member-details-role-button");
    m_roleButton->setLeadingIcon(Icon("shield-account", Icon::Shape::Outlined));
    m_progress->setIndeterminate(true);
    m_send->setObjectName("member-details-send");
    m_send->setLeadingIcon(Icon("chat", Icon::Shape::Outlined));

    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(theme::kGapLarge);
    headerRow->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(theme::kGapSmall);
    names->addWidget(m_name);
    names->addWidget(m_role);
    headerRow->addLayout(names, 1);

    auto *facts = new Card;
    m_facts = new QVBoxLayout(facts);
    m_facts->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    m_facts->setSpacing(0);
    m_facts->addWidget(m_department);
    m_facts->addWidget(m_assigned);
    m_facts->addWidget(m_manager);

    auto &column = m_body->column();
    column.addWidget(header);
    column.addWidget(facts);
    column.addWidget(m_roleButton, 0, Qt::AlignLeft);
    column.addWidget(m_progress);
    column.addWidget(m_send, 0, Qt::AlignLeft);
    setBody(m_body);

    connect(m_editDepartment, &QAbstractButton::clicked, this, [this] { changeDepartment(); });
    connect(m_editManager, &QAbstractButton::clicked, this, [this] { changeManager(); });
    connect(m_roleButton, &QAbstractButton::clicked, this, [this] { changeRole(); });
    // The page only ends with true; it starts no conversation itself.
    connect(m_send, &QAbstractButton::clicked, this, [this] { finish(true); });
    connect(&m_state, &AppState::changed, this, &MemberDetailsPage::update);
    update();
}

// Gives nothing once the page's scope is no longer current, even if the state still knows a member
// with this id. Callers treat that the same as a missing member.
std::optional<MemberRecord> MemberDetailsPage::shownMember() const
{
    if (!m_scope.current())
        return std::nullopt;
    return m_state.member(m_memberId);
}

void MemberDetailsPage::update()
{
    const auto member = shownMember();
    // Here "manageable" means only that there is a member to show. A colleague without
    // administrative rights still sees the column, just without the editing controls.
    m_body->setManageable(member.has_value());
    // An agent's weekly usage leads its facts, also when the member is known to be one only after the page opened.
    if (!m_usage && member && member->isAgent()) {
        // Built at most once and afterwards only shown or hidden; index 0 puts it above the
        // department row.
        m_usage = new WeeklyUsageRow(m_state, m_scope, m_memberId);
        m_facts->insertWidget(0, m_usage);
    }
    if (m_usage)
        m_usage->setVisible(member && member->isAgent());
    if (!member) {
        // Deleting a null pointer does nothing, so a page that has no panel needs no test. The
        // other widgets keep their old contents behind the notice.
        delete m_panel;
        return;
    }
    const bool manageable = m_scope.canManage();
    const bool agent = member->isAgent();
    const bool assigned = Directory::isAssignedMember(*member);
    m_avatar->setMember(member);
    m_name->setText(member->displayName());
    m_role->setText(roleLabel(*member));

    m_department->setSubtitle(departmentLabel(m_state.departments(), member->departmentId()));
    m_editDepartment->setVisible(manageable);
    m_editDepartment->setEnabled(!m_busy);

    m_assigned->setVisible(assigned);
    // An assigned member whose home organization has no name is described by a general term, so
    // the sentence still reads whole.
    const QString home = member->homeOrgName().isEmpty() ? QString("来源组织") : member->homeOrgName();
    m_assigned->setSubtitle("原属 " + home + "；原组织保留领导及调动权");

    m_manager->setVisible(agent);
    // Both a missing manager id and an id the state does not know end up as an empty value, and
    // read as "not specified" below.
    const auto manager = member->managerId() ? m_state.member(*member->managerId()) : std::nullopt;
    if (assigned)
        m_manager->setSubtitle("由原组织管理");
    else
        m_manager->setSubtitle(manager ? manager->displayName() : QString("未指定（由原组织管理员管理）"));
    // An assigned employee's manager is set by the home organization, so the pencil is hidden even
    // from an administrator here. For people the whole row is already hidden.
    m_editManager->setVisible(manageable && !assigned);
    m_editManager->setEnabled(!m_busy);

    // Only people can be made administrators, so a digital employee has no role button.
    m_roleButton->setVisible(!agent && manageable);
    m_roleButton->setLabel(member->isAdmin() ? "设为普通成员" : "任命组织管理员");
    m_roleButton->setEnabled(!m_busy);
    m_progress->setVisible(m_busy);
    // Hidden on the user's own page, as there is no point in writing to oneself.
    m_send->setVisible(m_canSendMessage && m_memberId != m_state.userId());
    updatePanel(*member, manageable);
}

void MemberDetailsPage::updatePanel(const MemberRecord &member, bool manageable)
{
    // The page's scope never comes back once lost, so a panel once gone never returns either.
    if (!member.isAgent() || !manageable) {
        delete m_panel;
        return;
    }
    // update() runs on every application change, so an existing panel is kept; rebuilding it each
    // time would lose whatever it is showing.
    if (m_panel)
        return;
    m_panel = new RuntimeMetadataPanel(m_state, m_memberId);
    m_body->column().addWidget(m_panel);
}

Task<> MemberDetailsPage::changeRole()
{
    const auto member = shownMember();
    if (!member || !m_scope.canManage() || m_busy)
        co_return;
    // The direction is fixed before the question is asked, so the change made is the one the user
    // confirmed. For an administrator promote is false, and run() gets "member" even if the role
    // changed while the dialog was open.
    const bool promote = !member->isAdmin();
    const QString title = promote ? "任命组织管理员" : "设为普通成员";
    const QString text =
        member->displayName() + (promote ? " 将能管理本组织成员、邀请、部门和数字员工运行资料。"
                                         : " 将失去组织管理权限，未使用的邀请会被撤销。组织须至少保留一位管理员。");
    if (!co_await confirm(*this, title, text, {.confirmLabel = "确认"}))
        co_return;
    co_await run(Change::Role, promote ? "admin" : "member");
}

Task<> MemberDetailsPage::changeManager()
{
    if (!shownMember() || !m_scope.canManage() || m_busy)
        co_return;
    // The answer is empty when nothing was chosen, and then no request is made.
    const auto chosen = co_await chooseOne(*this, "设置直属领导", managerChoices(m_state.members()));
    if (chosen)
        co_await run(Change::Manager, *chosen);
}

Task<> MemberDetailsPage::changeDepartment()
{
    const auto member = shownMember();
    if (!member || !m_scope.canManage() || m_busy)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The dialog works with a plain string, so a member without a department is passed as an empty
    // id.
    const QVariant chosen = co_await navigator->open(
        new MemberDepartmentDialog(m_state.departments(), member->departmentId().value_or(QString())));
    // An invalid or null result means the dialog was cancelled. An empty string is a real answer,
    // "no department", and is sent on like any other id.
    if (chosen.isValid() && !chosen.isNull())
        co_await run(Change::Department, chosen.toString());
}

Task<> MemberDetailsPage::run(Change change, QString value)
{
    // Checked again although the callers did so, because they waited for a dialog in between: the
    // right may be gone, or another change may have started, as m_busy is set only below.
    if (!m_scope.canManage() || m_busy)
        co_return;
    m_busy = true;
    // Disables the editing buttons and shows the progress bar while the request runs.
    update();
    std::exception_ptr failure;
    try {
        auto &directory = m_state.directory();
        if (change == Change::Role)
            co_await directory.updateMemberRole(m_memberId, value);
        else if (change == Change::Department)
            co_await directory.updateMemberDepartment(m_memberId, value);
        else
            co_await directory.setAgentManager(m_memberId, value);
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page's scope has been left meanwhile, the failure no longer concerns what the user is
    // looking at and is dropped.
    if (failure && m_scope.current())
        showError(*this, failure);
    // The exception was caught above so that this also runs after a failure; otherwise the buttons
    // would stay disabled. The update then shows the member as the state now has it.
    m_busy = false;
    update();
}

} // namespace dravik
