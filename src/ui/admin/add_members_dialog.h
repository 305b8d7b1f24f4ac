// Ticking the members to add to a group: everyone of the organization not in it yet. It ends with the ids in the
// order they were ticked, or with nothing when cancelled.
#pragma once

#include "core/records/member_record.h"
#include "ui/kit/dialog.h"

#include <QSet>
#include <QStringList>

namespace dravik {

class AppState;
class MemberChecklist;

class AddMembersDialog : public Dialog {
    Q_OBJECT

public:
    AddMembersDialog(AppState &state, const QSet<QString> &present, QWidget *parent = nullptr);

    const QStringList &selected() const;
    MemberChecklist &list() const { return *m_list; }
    Button &confirmButton() const { return *m_confirm; }
    int candidateCount() const;

private:
    void showCount();

    MemberChecklist *m_list;
    Button *m_confirm;
};

} // namespace dravik
