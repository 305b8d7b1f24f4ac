// Ticking the members to add to a group: everyone of the organization not in it yet. It ends with the ids in the
// order they were ticked, or with nothing when cancelled.
#pragma once

#include "core/records/member_record.h"
#include "ui/kit/dialog.h"

#include <QSet>
#include <QStringList>

class QStandardItemModel;

namespace dravik {

class AppState;
class TileList;

class AddMembersDialog : public Dialog {
    Q_OBJECT

public:
    static constexpr int kSide = 380;

    AddMembersDialog(AppState &state, const QSet<QString> &present, QWidget *parent = nullptr);

    const QStringList &selected() const { return m_selected; }
    TileList &list() const { return *m_list; }
    Button &confirmButton() const { return *m_confirm; }
    int candidateCount() const;

private:
    void toggle(int row);

    TileList *m_list;
    QStandardItemModel *m_model;
    Button *m_confirm;
    QStringList m_selected;
    QList<MemberRecord> m_candidates;
};

} // namespace dravik
