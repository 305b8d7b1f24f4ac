/*
 * Lists the organization's members in a model-backed tile list, with avatars drawn by a painter
 * callback. Every state change rebuilds the rows from the state, and a chosen row is turned into
 * its member id, from which openDetails() builds the details page. Rows exist only while the scope
 * allows management.
 */
#include "ui/admin/organization_members_page.h"

#include "core/state/app_state.h"
#include "ui/admin/managed_body.h"
#include "ui/admin/member_details_page.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/navigator.h"
#include "ui/kit/tile_list.h"

#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr int kMaximumWidth = 800;
constexpr int kAvatarSize = 46;

QString memberLabel(const MemberRecord &member)
{
    // Agents are tested first, so an agent is labelled as one whatever its admin flag says.
    if (member.isAgent())
        return "数字员工";
    return member.isAdmin() ? "管理员" : "成员";
}

} // namespace

OrganizationMembersPage::OrganizationMembersPage(AppState &state, QWidget *parent)
    : Page("成员与权限", parent)
    , m_state(state)
    , m_scope(state)
    , m_body(new ManagedBody(QWIDGETSIZE_MAX, "仅组织管理员可管理成员", ManagedBody::Scrolling::None))
    , m_list(new TileList)
    , m_model(new RecordListModel<Row>(
          [](const Row &row, int role) -> QVariant {
              if (role == TileRole::Title)
                  return row.member.displayName();
              if (role == TileRole::Subtitle)
                  return row.subtitle;
              // Other roles get an invalid value, which a model uses to say that it has nothing
              // for them.
              return {};
          },
          this))
{
    setObjectName("organization-members-page");
    m_list->setObjectName("organization-members");
    // The list spans the page so that its scroll bar stands at the window's edge.
    m_list->setMaximumContentWidth(kMaximumWidth);
    m_list->setLeadingSize(kAvatarSize);
    m_list->setModel(m_model);
    auto *avatars = new AvatarPainter(state, *m_list->viewport());
    // The member is looked up when the row is painted, so the avatar follows the rows now in the
    // model.
    m_list->setLeadingPainter([this, avatars](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        avatars->paintPerson(painter, rect, m_model->row(index.row()).member);
    });
    // The body's own margins would keep the list away from the page's edge.
    m_body->column().setContentsMargins(0, 0, 0, 0);
    m_body->column().addWidget(m_list);
    setBody(m_body);
    connect(m_list, &TileList::chosen, this,
            [this](const QModelIndex &index) { openDetails(m_model->row(index.row()).id); });
    connect(&m_state, &AppState::changed, this, &OrganizationMembersPage::update);
    update();
}

void OrganizationMembersPage::update()
{
    const bool manageable = m_scope.canManage();
    m_body->setManageable(manageable);
    QList<Row> rows;
    // Once the right is gone the model is emptied too, so no member records remain in the list
    // behind the notice.
    if (manageable) {
        for (const MemberRecord &member : m_state.members()) {
            const QString department = departmentLabel(m_state.departments(), member.departmentId());
            // An administrator's subtitle reads "管理员 · " followed by the department label.
            rows.append({member.id(), member, memberLabel(member) + " · " + department});
        }
    }
    replaceRows(*m_list, *m_model, std::move(rows));
}

// The id is taken by value because a coroutine's reference parameter could dangle once the call
// suspends.
Task<> OrganizationMembersPage::openDetails(QString memberId)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || !m_scope.canManage())
        co_return;
    // The false leaves out the send-message button on the details page.
    co_await settled(navigator->push(new MemberDetailsPage(m_state, memberId, false)));
}

} // namespace dravik
