// The first step of a new group: ticking its members. The ids come back in the order they were last ticked.
#pragma once

#include "base/task.h"
#include "ui/kit/dialog.h"

#include <QStringList>

#include <optional>

namespace dravik {

class AppState;
class MemberChecklist;

class GroupMembersDialog : public Dialog {
    Q_OBJECT

public:
    // The organization's members but the user, in list order.
    explicit GroupMembersDialog(AppState &state, QWidget *parent = nullptr);

    const QStringList &selected() const;
    MemberChecklist &list() const { return *m_list; }
    Button &next() const { return *m_next; }

private:
    MemberChecklist *m_list;
    Button *m_next;
};

// Nothing when the dialog was cancelled.
Task<std::optional<QStringList>> chooseGroupMembers(QWidget &context, AppState *state);

} // namespace dravik
