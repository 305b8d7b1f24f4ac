// Ticking the members to add to a group: everyone of the organization not in it yet. It ends with the ids in the
// order they were ticked, or with nothing when cancelled.
#pragma once

#include "core/records/member_record.h"
#include "ui/kit/dialog.h"

#include <QSet>
#include <QStringList>

namespace dravik {

class AppState;
class TileChecklist;
class TileList;

class AddMembersDialog : public Dialog {
    Q_OBJECT

public:
    static constexpr int kSide = 380;

    AddMembersDialog(AppState &state, const QSet<QString> &present, QWidget *parent = nullptr);

    const QStringList &selected() const;
    TileList &list() const { return *m_list; }
    Button &confirmButton() const { return *m_confirm; }
    int candidateCount() const;

private:
    void showCount();

    TileList *m_list;
    TileChecklist *m_model;
    Button *m_confirm;
    QList<MemberRecord> m_candidates;
};

} // namespace dravik
