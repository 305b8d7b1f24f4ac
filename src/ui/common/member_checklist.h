// The list of members to tick, as a new group and the adding of members to a group offer it: each row shows the
// member's avatar, a title and a line below it, and the ticked ids come back in the order they were last ticked.
#pragma once

#include "core/records/member_record.h"
#include "ui/kit/tile_list.h"

#include <QStringList>

namespace dravik {

class AppState;
class TileChecklist;

class MemberChecklist : public TileList {
    Q_OBJECT

public:
    // The list's height, and its width inside the dialogs that offer it, so that they look alike.
    static constexpr int kSide = 380;

    explicit MemberChecklist(AppState &state, QWidget *parent = nullptr);

    void addMember(const MemberRecord &member, const QString &title, const QString &subtitle);
    int memberCount() const { return static_cast<int>(m_members.size()); }
    const QStringList &ticked() const;

signals:
    void tickedChanged();

private:
    TileChecklist *m_model;
    QList<MemberRecord> m_members;
};

} // namespace dravik
