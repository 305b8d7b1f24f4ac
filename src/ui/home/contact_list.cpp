/*
 * Turns the members held in AppState into filtered tiles. update() reads the state, applies name
 * query and department filter, replaces the rows and sets the department field to the filter in
 * force. Neither query nor filter is stored here: edits leave as searchEdited and
 * departmentChosen, and their effect comes with the next update(). Taps and menus go from an index
 * through recordAt() to a copy of the record, so the coroutines that follow do not depend on the
 * rows staying put.
 */
#include "ui/home/contact_list.h"

#include "core/state/app_state.h"
#include "core/state/directory.h"
#include "core/text/departments.h"
#include "ui/admin/agent_manager.h"
#include "ui/admin/member_details_page.h"
#include "ui/chat/conversation_confirmations.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/display_text.h"
#include "ui/kit/gestures.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dravik {

namespace {

constexpr auto kAll = "all";
constexpr auto kUnassigned = "unassigned";
// The prefix keeps ids apart from the two fixed values: a department whose id is "all" becomes
// "department:all".
constexpr auto kDepartmentPrefix = "department:";
// Equals the most lines update() joins into a subtitle: department, origin and presence.
constexpr int kSubtitleLines = 3;

QVariant rowData(const MemberRow &row, int role)
{
    switch (role) {
    case TileRole::Title:
    case Qt::AccessibleTextRole:
        return row.record.displayName();
    case TileRole::Tag:
        return row.record.isAgent() ? QVariant("Agent") : QVariant();
    case TileRole::Subtitle:
        return row.subtitle;
    // The user's own row carries a label and no action button; other rows have the button and no
    // label.
    case TileRole::Trailing:
        return row.own ? QVariant("我") : QVariant();
    case TileRole::TrailingAction:
        return row.own ? QVariant() : QVariant("dots-vertical");
    case Qt::ToolTipRole:
        if (row.own)
            return {};
        return row.manageable ? "员工管理" : "更多操作";
    default:
        return {};
    }
}

// The filter when it still names something: the empty text, or a department that exists.
std::optional<QString> effectiveFilter(const QList<DepartmentRecord> &departments, const std::optional<QString> &filter)
{
    if (!filter)
        return std::nullopt;
    if (filter->isEmpty())
        return filter;
    for (const DepartmentRecord &department : departments) {
        if (department.id() == *filter)
            return filter;
    }
    // An id that no department has falls back to no filter, so the list shows all members instead
    // of none.
    return std::nullopt;
}

// The inverse of the mapping in the chosen handler: no filter gives "all", an empty one
// "unassigned", and the id d7 "department:d7".
QString filterValue(const std::optional<QString> &filter)
{
    if (!filter)
        return kAll;
    if (filter->isEmpty())
        return kUnassigned;
    return kDepartmentPrefix + *filter;
}

} // namespace

QString memberPresenceLabel(const MemberRecord &member)
{
    const MemberPresence presence = MemberPresence::of(member);
    // Agent status comes before the online flag, so a member that has one is described by its
    // reply and tool state and does not reach the last-seen text. Readiness to reply outranks a
    // connected tool.
    if (presence.hasAgentStatus) {
        if (presence.autoReplyReady)
            return "自动回复就绪";
        if (presence.toolConnected)
            return "工具已连接 · 自动回复未就绪";
        return "离线";
    }
    if (presence.online)
        return "在线";
    const std::optional<QDateTime> lastSeen = member.lastSeen();
    return "上次在线 " + (lastSeen ? shortTime(*lastSeen) : QString());
}

ContactList::ContactList(AppState &state, std::function<Task<>()> refresh, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_search(new TextField({}, TextField::Mode::Search))
    , m_departments(new ChoiceField("按部门查看"))
    , m_count(new Label({}, theme::TextStyle::Caption))
    , m_list(new TileList)
    , m_model(new RecordListModel<MemberRow>(rowData, this))
{
    setObjectName("contact-list");
    m_search->setObjectName("contact-search");
    m_search->setHint("搜索同事或数字员工");
    m_departments->setObjectName("contact-departments");
    m_count->setObjectName("contact-count");
    m_count->setColor(theme::kSecondaryText);
    m_list->setObjectName("contact-tiles");
    m_list->setSubtitleLines(kSubtitleLines);
    m_list->setModel(m_model);
    m_avatars = new AvatarPainter(state, *m_list->viewport());
    m_list->setLeadingPainter([this](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        // A paint for an index past the last row draws nothing, where reading the row would go out
        // of range.
        if (index.row() < m_model->rowCount())
            m_avatars->paintPerson(painter, rect, m_model->row(index.row()).record);
    });
    m_pull = new PullToRefresh(*m_list, std::move(refresh));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::kGap);
    auto *controls = new QVBoxLayout;
    controls->setContentsMargins(theme::kGapLarge, 0, theme::kGapLarge, 0);
    controls->setSpacing(theme::kGap);
    controls->addWidget(m_search);
    controls->addWidget(m_departments);
    controls->addWidget(m_count);
    column->addLayout(controls);
    column->addWidget(m_list, 1);

    connect(m_search, &TextField::textEdited, this, &ContactList::searchEdited);
    connect(m_departments, &ChoiceField::chosen, this, [this](const QString &value) {
        if (value == kAll)
            emit departmentChosen(std::nullopt);
        else if (value == kUnassigned)
            emit departmentChosen(QString());
        else
            emit departmentChosen(value.mid(QString(kDepartmentPrefix).size()));
    });
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) {
        if (const auto member = recordAt(index))
            openDetails(*member);
    });
    connect(m_list, &TileList::longPressed, this, [this](const QModelIndex &index) {
        if (const auto member = recordAt(index))
            deleteMember(*member);
    });
    const auto menu = [this](const QModelIndex &index, QPoint globalPosition) {
        // Serves the action button and the context menu alike. The menu may be asked for where
        // there is no row, hence the validity check before row(), and the user's own row opens
        // none.
        if (index.isValid() && !m_model->row(index.row()).own)
            openMenu(QPersistentModelIndex(index), globalPosition);
    };
    connect(m_list, &TileList::actionRequested, this, menu);
    connect(m_list, &TileList::menuRequested, this, menu);
}

void ContactList::setActions(DirectConversation direct, NewSession newSession)
{
    // Until this has run both callbacks are empty, which is why openDetails() and openMenu() test
    // them before calling.
    m_direct = std::move(direct);
    m_newSession = std::move(newSession);
}

void ContactList::update(const QString &query, const std::optional<QString> &departmentFilter)
{
    const QList<DepartmentRecord> &departments = m_state.departments();
    const std::optional<QString> filter = effectiveFilter(departments, departmentFilter);
    // No set means no department test at all. The filter for unassigned members gives a set
    // holding just the empty text, which is what a missing department id becomes in the loop; a
    // department gives its whole branch.
    const std::optional<QSet<QString>> branch =
        filter ? std::optional(filter->isEmpty() ? QSet<QString>{QString()} : departmentBranch(departments, *filter))
               : std::nullopt;
    // Each department's path is worked out once, not once per member.
    QHash<QString, QString> names;
    const QString unassigned = departmentName(departments, std::nullopt);

    QList<MemberRow> rows;
    for (const MemberRecord &member : m_state.members()) {
        // The query must arrive in lower case, since only the name is lowered here: "li" finds "Li
        // Wei", "Li" does not.
        if (!member.displayName().toLower().contains(query))
            continue;
        const QString departmentId = member.departmentId().value_or(QString());
        if (branch && !branch->contains(departmentId))
            continue;
        MemberRow row;
        row.id = member.id();
        row.record = member;
        row.own = row.id == m_state.userId();
        row.manageable = m_state.directory().canDeleteMember(member);
        QString department = unassigned;
        if (!departmentId.isEmpty()) {
            auto name = names.constFind(departmentId);
            if (name == names.cend())
                name = names.insert(departmentId, departmentName(departments, departmentId));
            department = *name;
        }
        // An administrator on assignment from an unnamed organization, in a department 研发 and
        // online, gets three lines: "研发 · 管理员", "外派 · 原属 来源组织" and "在线".
        QStringList lines{member.isAdmin() ? department + " · 管理员" : department};
        if (Directory::isAssignedMember(member)) {
            const QString home = member.homeOrgName();
            lines.append("外派 · 原属 " + (home.isEmpty() ? QString("来源组织") : home));
        }
        lines.append(memberPresenceLabel(member));
        row.subtitle = lines.join('\n');
        rows.append(std::move(row));
    }

    // Counts the rows left after filtering, and has to come before they are moved into the model.
    m_count->setText("团队成员  " + QString::number(rows.size()));
    replaceRows(*m_list, *m_model, std::move(rows));
    // Passes the checked filter and not the one asked for, so the field shows all members when the
    // department no longer exists.
    updateDepartments(filter);
}

QString ContactList::countText() const
{
    return m_count->text();
}

void ContactList::updateDepartments(const std::optional<QString> &effective)
{
    QList<MenuItem> items{{.value = kAll, .text = "全部成员"}, {.value = kUnassigned, .text = "未分配部门"}};
    const QList<DepartmentRecord> &departments = m_state.departments();
    for (const DepartmentEntry &entry : departmentTree(departments)) {
        const QString id = entry.department.id();
        items.append({.value = kDepartmentPrefix + id, .text = departmentName(departments, id)});
    }
    // The items go in before the value, so that the value names an entry of the new list.
    m_departments->setItems(std::move(items));
    m_departments->setValue(filterValue(effective));
}

// Returns a copy, or nothing for an index that is invalid or lies past the last row.
std::optional<MemberRecord> ContactList::recordAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return std::nullopt;
    return m_model->row(index.row()).record;
}

Task<> ContactList::openDetails(MemberRecord member)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant result = co_await navigator->push(new MemberDetailsPage(m_state, member.id(), true));
    // A true result stands for the send-message button; a page closed in another way gives false,
    // and nothing follows.
    if (result.toBool() && m_direct)
        m_direct(member);
}

Task<> ContactList::openMenu(QPersistentModelIndex row, QPoint globalPosition)
{
    // The record is copied before the menu opens, so the choice applies to the member it was
    // opened for even if the rows change meanwhile.
    const auto member = recordAt(row);
    if (!member)
        co_return;
    // Asked afresh, because the row's manageable flag dates from the last update().
    const bool manageable = m_state.directory().canDeleteMember(*member);
    QList<MenuItem> items{{.value = "session", .text = "新建会话"}};
    if (manageable) {
        items.append({.value = "manager", .text = "设置员工领导"});
        items.append({.value = "delete", .text = "删除数字员工", .destructive = true});
    }
    // The namespace is needed: inside the class, the plain name finds this method and hides the
    // free function.
    const auto chosen = co_await dravik::openMenu(*this, globalPosition, items);
    // A menu closed without a choice leaves chosen empty, which equals none of the strings, so
    // nothing happens.
    if (chosen == "session" && m_newSession)
        m_newSession(*member);
    else if (chosen == "manager")
        co_await chooseAgentManager(*this, &m_state, *member);
    else if (chosen == "delete")
        co_await confirmDeleteMember(*this, &m_state, *member);
}

// The member is taken by value and so stays alive in the coroutine until the confirmation is over.
Task<> ContactList::deleteMember(MemberRecord member)
{
    co_await confirmDeleteMember(*this, &m_state, member);
}

} // namespace dravik
