#include "ui/admin/add_members_dialog.h"

#include "core/state/app_state.h"
#include "ui/admin/managed_body.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/label.h"
#include "ui/kit/tile_list.h"

#include <QStackedWidget>
#include <QStandardItemModel>

namespace dravik {

namespace {

constexpr int kIdRole = Qt::UserRole + 1;

QString kindLabel(const MemberRecord &member)
{
    if (member.isAgent())
        return "数字员工";
    return member.isAdmin() ? "管理员" : "成员";
}

} // namespace

AddMembersDialog::AddMembersDialog(AppState &state, const QSet<QString> &present, QWidget *parent)
    : Dialog("添加成员", parent)
    , m_list(new TileList)
    , m_model(new QStandardItemModel(this))
{
    setObjectName("add-members-dialog");
    for (const MemberRecord &member : state.members()) {
        if (present.contains(member.id()) || state.isMemberDeleted(member.id()))
            continue;
        m_candidates.append(member);
        auto *item = new QStandardItem;
        const QString name = member.displayName().isEmpty() ? QString("成员") : member.displayName();
        item->setData(name, TileRole::Title);
        item->setData(departmentLabel(state.departments(), member.departmentId()) + " · " + kindLabel(member),
                      TileRole::Subtitle);
        item->setData(false, TileRole::Checked);
        item->setData(member.id(), kIdRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    m_list->setObjectName("add-candidates");
    m_list->setDense(true);
    m_list->setModel(m_model);
    auto *avatars = new AvatarPainter(state, state.avatars(), *m_list->viewport());
    m_list->setLeadingPainter([this, avatars](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        avatars->paintPerson(painter, rect, m_candidates.value(index.row()));
    });
    auto *empty = new Label("组织内没有可添加的成员");
    empty->setObjectName("add-members-empty");
    empty->setAlignment(Qt::AlignCenter);
    empty->setColor(theme::kSecondaryText);
    auto *content = new QStackedWidget;
    content->addWidget(m_list);
    content->addWidget(empty);
    content->setCurrentIndex(m_candidates.isEmpty() ? 1 : 0);
    content->setFixedHeight(kSide);
    setPreferredWidth(kSide + 2 * theme::kGapHuge);
    setContent(content);
    addButton("取消", Button::Kind::Secondary, {})->setObjectName("add-members-cancel");
    m_confirm = addButton("添加", Button::Kind::Primary);
    m_confirm->setObjectName("confirm-add");
    m_confirm->setEnabled(false);
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { finish(m_selected); });
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) { toggle(index.row()); });
    setInitialFocus(m_list);
}

int AddMembersDialog::candidateCount() const
{
    return static_cast<int>(m_candidates.size());
}

void AddMembersDialog::toggle(int row)
{
    QStandardItem *item = m_model->item(row);
    if (!item)
        return;
    const QString id = item->data(kIdRole).toString();
    const bool ticked = !item->data(TileRole::Checked).toBool();
    item->setData(ticked, TileRole::Checked);
    m_selected.removeAll(id);
    if (ticked)
        m_selected.append(id);
    const auto count = m_selected.size();
    m_confirm->setLabel(count > 0 ? "添加（" + QString::number(count) + "）" : QString("添加"));
    m_confirm->setEnabled(count > 0);
}

} // namespace dravik
