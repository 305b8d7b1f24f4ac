#include "ui/admin/add_members_dialog.h"

#include "core/state/app_state.h"
#include "ui/admin/managed_body.h"
#include "ui/common/avatar_painter.h"
#include "ui/kit/label.h"
#include "ui/kit/tile_checklist.h"
#include "ui/kit/tile_list.h"

#include <QStackedWidget>

namespace dravik {

namespace {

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
    , m_model(new TileChecklist(this))
{
    setObjectName("add-members-dialog");
    for (const MemberRecord &member : state.members()) {
        if (present.contains(member.id()) || state.isMemberDeleted(member.id()))
            continue;
        m_candidates.append(member);
        const QString name = member.displayName().isEmpty() ? QString("成员") : member.displayName();
        m_model->addTile(member.id(), name,
                         departmentLabel(state.departments(), member.departmentId()) + " · " + kindLabel(member));
    }
    m_list->setObjectName("add-candidates");
    m_list->setDense(true);
    m_list->setModel(m_model);
    auto *avatars = new AvatarPainter(state, *m_list->viewport());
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
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { finish(selected()); });
    connect(m_list, &TileList::chosen, this, [this](const QModelIndex &index) { m_model->toggle(index.row()); });
    connect(m_model, &TileChecklist::tickedChanged, this, &AddMembersDialog::showCount);
    setInitialFocus(m_list);
}

int AddMembersDialog::candidateCount() const
{
    return static_cast<int>(m_candidates.size());
}

const QStringList &AddMembersDialog::selected() const
{
    return m_model->ticked();
}

void AddMembersDialog::showCount()
{
    const auto count = selected().size();
    m_confirm->setLabel(count > 0 ? "添加（" + QString::number(count) + "）" : QString("添加"));
    m_confirm->setEnabled(count > 0);
}

} // namespace dravik
