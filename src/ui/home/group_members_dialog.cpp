#include "ui/home/group_members_dialog.h"

#include "ui/kit/navigator.h"
#include "ui/kit/tile_list.h"

#include <QStandardItemModel>

namespace dravik {

namespace {

constexpr int kListHeight = 360;
constexpr int kIdRole = Qt::UserRole + 1;

} // namespace

GroupMembersDialog::GroupMembersDialog(const QList<MemberRecord> &members, const QString &userId, QWidget *parent)
    : Dialog("选择群成员", parent)
    , m_list(new TileList)
    , m_model(new QStandardItemModel(this))
{
    setObjectName("group-members-dialog");
    for (const MemberRecord &member : members) {
        if (member.id() == userId)
            continue;
        auto *item = new QStandardItem;
        item->setData(member.displayName(), TileRole::Title);
        item->setData(member.isAgent() ? "数字员工" : "团队成员", TileRole::Subtitle);
        item->setData(false, TileRole::Checked);
        item->setData(member.id(), kIdRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_list->setObjectName("group-member-tiles");
    m_list->setDense(true);
    m_list->setModel(m_model);
    m_list->setFixedHeight(kListHeight);
    setContent(m_list);
    addButton("取消", Button::Kind::Secondary, {})->setObjectName("group-cancel");
    m_next = addButton("下一步", Button::Kind::Primary);
    m_next->setObjectName("group-next");
    m_next->setEnabled(false);
    connect(m_next, &QAbstractButton::clicked, this, [this] { finish(m_selected); });
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) { toggle(index.row()); });
    setInitialFocus(m_list);
}

void GroupMembersDialog::toggle(int row)
{
    QStandardItem *item = m_model->item(row);
    if (!item)
        return;
    const QString id = item->data(kIdRole).toString();
    const bool ticked = !item->data(TileRole::Checked).toBool();
    item->setData(ticked, TileRole::Checked);
    // Ticked again, it counts from its last ticking.
    m_selected.removeAll(id);
    if (ticked)
        m_selected.append(id);
    m_next->setEnabled(!m_selected.isEmpty());
}

Task<std::optional<QStringList>> chooseGroupMembers(QWidget &context, QList<MemberRecord> members, QString userId)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->open(new GroupMembersDialog(members, userId));
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toStringList();
}

} // namespace dravik
