#include "ui/home/group_members_dialog.h"

#include "ui/kit/navigator.h"
#include "ui/kit/tile_checklist.h"
#include "ui/kit/tile_list.h"

namespace dravik {

namespace {

constexpr int kListHeight = 360;

} // namespace

GroupMembersDialog::GroupMembersDialog(const QList<MemberRecord> &members, const QString &userId, QWidget *parent)
    : Dialog("选择群成员", parent)
    , m_list(new TileList)
    , m_model(new TileChecklist(this))
{
    setObjectName("group-members-dialog");
    for (const MemberRecord &member : members) {
        if (member.id() == userId)
            continue;
        m_model->addTile(member.id(), member.displayName(), member.isAgent() ? "数字员工" : "团队成员");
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
    connect(m_next, &QAbstractButton::clicked, this, [this] { finish(selected()); });
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) { m_model->toggle(index.row()); });
    connect(m_model, &TileChecklist::tickedChanged, this, [this] { m_next->setEnabled(!selected().isEmpty()); });
    setInitialFocus(m_list);
}

const QStringList &GroupMembersDialog::selected() const
{
    return m_model->ticked();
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
