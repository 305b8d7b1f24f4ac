/*
 * Shows the organization's name and four tiles that lead to the administration pages. The scope is
 * taken when the page is built, and every state change runs update(), which asks that scope
 * whether the body may still be shown and refreshes the name and the department count. A click
 * builds the target page and hands it to open(), which checks the right once more before pushing
 * it.
 */
#include "ui/admin/organization_management_page.h"

#include "core/state/app_state.h"
#include "ui/admin/departments_page.h"
#include "ui/admin/human_invitation_page.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/organization_members_page.h"
#include "ui/agents/agent_invitation_page.h"
#include "ui/kit/icon_view.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tile.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 720;

Tile *entryTile(const QString &name, const QString &icon, const QString &title, const QString &subtitle)
{
    auto *tile = new Tile(title, subtitle);
    tile->setObjectName(name);
    tile->setLeading(new IconView(Icon(icon, Icon::Shape::Outlined)));
    tile->addTrailing(new IconView(Icon("chevron-right")));
    return tile;
}

// The tiles stand in the order of the list, without gaps, so that they read as one block.
Card *cardOf(std::initializer_list<Tile *> tiles)
{
    auto *card = new Card;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, theme::kGapSmall, 0, theme::kGapSmall);
    column->setSpacing(0);
    for (Tile *tile : tiles)
        column->addWidget(tile);
    return card;
}

} // namespace

OrganizationManagementPage::OrganizationManagementPage(AppState &state, QWidget *parent)
    : Page("管理当前组织", parent)
    , m_state(state)
    , m_scope(state)
    , m_body(new ManagedBody(kMaximumWidth, kLostRight, ManagedBody::Scrolling::Pane))
    , m_name(new Label({}, theme::TextStyle::Display))
{
    setObjectName("organization-management-page");
    m_name->setObjectName("management-organization-name");
    auto &column = m_body->column();
    column.addWidget(m_name);
    column.addWidget(noteLabel("管理员权限仅属于当前组织；部门用于通讯录分组，不改变聊天和文件权限。"));

    auto *members = entryTile("management-members", "account-key", "成员与权限", "任命管理员、调整部门与直属领导");
    // The subtitle stays empty until update() writes the count; this tile is a member for that
    // reason.
    m_departments = entryTile("management-departments", "file-tree", "部门管理", {});
    auto *humans = entryTile("management-invite-human", "account-plus", "邀请真人同事", {});
    auto *agents = entryTile("management-invite-agent", "robot", "邀请数字员工接入", {});
    column.addWidget(cardOf({members, m_departments}));
    column.addWidget(cardOf({humans, agents}));
    setBody(m_body);

    // Each click builds a fresh page, so nothing from an earlier visit is carried over.
    connect(members, &Tile::clicked, this, [this] { open(new OrganizationMembersPage(m_state)); });
    connect(m_departments, &Tile::clicked, this, [this] { open(new DepartmentsPage(m_state)); });
    connect(humans, &Tile::clicked, this, [this] { open(new HumanInvitationPage(m_state)); });
    connect(agents, &Tile::clicked, this, [this] { open(new AgentInvitationPage(m_state)); });
    connect(&m_state, &AppState::changed, this, &OrganizationManagementPage::update);
    update();
}

void OrganizationManagementPage::update()
{
    // The right is asked again on each change, since it can be lost while the page is open.
    m_body->setManageable(m_scope.canManage());
    const auto &organization = m_state.organization();
    // The state may hold no organization, in which case a general heading stands in for the name.
    m_name->setText(organization ? organization->name() : QString("当前组织"));
    m_departments->setSubtitle(QString::number(m_state.departments().size()) + " 个部门");
}

// Takes over a page that the click handler has already built and that has no parent yet. The
// caller must not use the pointer afterwards.
Task<> OrganizationManagementPage::open(Entry *page)
{
    Navigator *navigator = Navigator::of(this);
    // Without a navigator or the right to manage, the page never reaches a parent that would free
    // it, so it is deleted here.
    if (!navigator || !m_scope.canManage()) {
        delete page;
        co_return;
    }
    co_await settled(navigator->push(page));
}

} // namespace dravik
