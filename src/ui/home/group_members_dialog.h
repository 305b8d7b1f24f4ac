// The first step of a new group: ticking its members. The ids come back in the order they were last ticked.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "ui/kit/dialog.h"

#include <QStringList>

#include <optional>

namespace dravik {

class TileChecklist;
class TileList;

class GroupMembersDialog : public Dialog {
    Q_OBJECT

public:
    // Everyone but the user, in list order.
    GroupMembersDialog(const QList<MemberRecord> &members, const QString &userId, QWidget *parent = nullptr);

    const QStringList &selected() const;
    TileList &list() const { return *m_list; }
    Button &next() const { return *m_next; }

private:
    TileList *m_list;
    TileChecklist *m_model;
    Button *m_next;
};

// Nothing when the dialog was cancelled.
Task<std::optional<QStringList>> chooseGroupMembers(QWidget &context, QList<MemberRecord> members, QString userId);

} // namespace dravik
