/*
 * Fills a checklist with the members who can still be added and keeps the confirm button in step
 * with the ticks. The constructor filters the state's members once, so later changes to the state
 * do not alter the rows. Each tick change runs showCount(), and confirming finishes the dialog
 * with the ids ticked at that moment.
 */
#include "ui/admin/add_members_dialog.h"

#include "core/state/app_state.h"
#include "ui/admin/managed_body.h"
#include "ui/common/member_checklist.h"
#include "ui/kit/label.h"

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
    , m_list(new MemberChecklist(state))
{
    setObjectName("add-members-dialog");
    for (const MemberRecord &member : state.members()) {
        // Skips those already in the group and those the state marks as deleted.
        if (present.contains(member.id()) || state.isMemberDeleted(member.id()))
            continue;
        const QString name = member.displayName().isEmpty() ? QString("成员") : member.displayName();
        m_list->addMember(member, name,
                          departmentLabel(state.departments(), member.departmentId()) + " · " + kindLabel(member));
    }
    m_list->setObjectName("add-candidates");
    auto *empty = new Label("组织内没有可添加的成员");
    empty->setObjectName("add-members-empty");
    empty->setAlignment(Qt::AlignCenter);
    empty->setColor(theme::kSecondaryText);
    auto *content = new QStackedWidget;
    content->addWidget(m_list);
    content->addWidget(empty);
    // Page 0 is the list and page 1 the notice; the choice is made once, after the loop has added
    // its rows.
    content->setCurrentIndex(m_list->memberCount() == 0 ? 1 : 0);
    content->setFixedHeight(MemberChecklist::kSide);
    setPreferredWidth(MemberChecklist::kSide + 2 * theme::kGapHuge);
    setContent(content);
    addButton("取消", Button::Kind::Secondary, {})->setObjectName("add-members-cancel");
    // Given no result of its own, unlike the cancel button: the ids are known only at the click,
    // when the handler below reads them.
    m_confirm = addButton("添加", Button::Kind::Primary);
    m_confirm->setObjectName("confirm-add");
    // Matches what showCount() sets for zero ticks, as that does not run before the first change.
    m_confirm->setEnabled(false);
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { finish(selected()); });
    connect(m_list, &MemberChecklist::tickedChanged, this, &AddMembersDialog::showCount);
    setInitialFocus(m_list);
}

int AddMembersDialog::candidateCount() const
{
    return m_list->memberCount();
}

const QStringList &AddMembersDialog::selected() const
{
    return m_list->ticked();
}

// With three ticked the button reads "添加（3）"; with none it goes back to "添加" and is disabled, so
// an empty selection cannot be confirmed.
void AddMembersDialog::showCount()
{
    const auto count = selected().size();
    m_confirm->setLabel(count > 0 ? "添加（" + QString::number(count) + "）" : QString("添加"));
    m_confirm->setEnabled(count > 0);
}

} // namespace dravik
