/*
 * Joins a tile list to a checklist model and paints a member's avatar at the head of a row. A
 * chosen row toggles its tick in the model, whose change signal is passed on as this class's own.
 * Row numbers tie the model to m_members, so both must grow together and in the same order.
 */
#include "ui/common/member_checklist.h"

#include "ui/common/avatar_painter.h"
#include "ui/kit/tile_checklist.h"

namespace dravik {

namespace {

constexpr int kAvatarSize = 36;

} // namespace

MemberChecklist::MemberChecklist(AppState &state, QWidget *parent)
    : TileList(parent)
    , m_model(new TileChecklist(this))
{
    setDense(true);
    setLeadingSize(kAvatarSize);
    setModel(m_model);
    auto *avatars = new AvatarPainter(state, *viewport());
    setLeadingPainter([this, avatars](QPainter &painter, const QRect &rect, const QModelIndex &index) {
        avatars->paintPerson(painter, rect, m_members.value(index.row()));
    });
    connect(this, &TileList::chosen, this, [this](const QModelIndex &index) { m_model->toggle(index.row()); });
    connect(m_model, &TileChecklist::tickedChanged, this, &MemberChecklist::tickedChanged);
}

void MemberChecklist::addMember(const MemberRecord &member, const QString &title, const QString &subtitle)
{
    // The record goes in before its tile, so a row that appears already finds its member to paint.
    m_members.append(member);
    m_model->addTile(member.id(), title, subtitle);
}

const QStringList &MemberChecklist::ticked() const
{
    return m_model->ticked();
}

} // namespace dravik
