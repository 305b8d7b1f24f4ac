/*
 * Lets the user tick members for a group and returns their ids through an awaitable function. The
 * dialog fills a checklist from the state and finishes with the ticked ids; chooseGroupMembers()
 * opens it on the navigator and turns the untyped result into an optional list.
 */
#include "ui/home/group_members_dialog.h"

#include "core/state/app_state.h"
#include "ui/common/member_checklist.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"

namespace dravik {

GroupMembersDialog::GroupMembersDialog(AppState &state, QWidget *parent)
    : Dialog("选择群成员", parent)
    , m_list(new MemberChecklist(state))
{
    setObjectName("group-members-dialog");
    const QString userId = state.userId();
    for (const MemberRecord &member : state.members()) {
        // The user is left out and so can't be ticked.
        if (member.id() == userId)
            continue;
        m_list->addMember(member, member.displayName(), member.isAgent() ? "数字员工" : "团队成员");
    }
    m_list->setObjectName("group-member-tiles");
    m_list->setFixedHeight(MemberChecklist::kSide);
    setPreferredWidth(MemberChecklist::kSide + 2 * theme::kGapHuge);
    setContent(m_list);
    addButton("取消", Button::Kind::Secondary, {})->setObjectName("group-cancel");
    m_next = addButton("下一步", Button::Kind::Primary);
    m_next->setObjectName("group-next");
    // Starts disabled because nothing is ticked yet; tickedChanged then keeps it in step, so the
    // next button can't finish with an empty list.
    m_next->setEnabled(false);
    connect(m_next, &QAbstractButton::clicked, this, [this] { finish(selected()); });
    connect(m_list, &MemberChecklist::tickedChanged, this, [this] { m_next->setEnabled(!selected().isEmpty()); });
    setInitialFocus(m_list);
}

const QStringList &GroupMembersDialog::selected() const
{
    return m_list->ticked();
}

Task<std::optional<QStringList>> chooseGroupMembers(QWidget &context, AppState *state)
{
    Navigator *navigator = Navigator::of(&context);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->open(new GroupMembersDialog(*state));
    // Closing without a choice gives an invalid or null value, which must stay distinct from a
    // list of ids; toStringList() alone would turn it into an empty list.
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toStringList();
}

} // namespace dravik
