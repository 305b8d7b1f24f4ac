// The home screen's second tab: the organization's members, filtered by the search field and by department (a
// department counts with every department below it), with their department, role, origin and presence. A tap
// opens a member's details; the row's menu starts a further session or, for those who may, manages a digital
// employee. Rows are updated in place, like the conversation list.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "ui/home/record_list_model.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <optional>

namespace dravik {

class AppState;
class AvatarPainter;
class ChoiceField;
class Label;
class PullToRefresh;
class TextField;
class TileList;

struct MemberRow {
    QString id;
    MemberRecord record;
    QString subtitle;
    bool own = false;
    bool manageable = false;
};

// The presence text of a member's tile.
QString memberPresenceLabel(const MemberRecord &member);

class ContactList : public QWidget {
    Q_OBJECT

public:
    // The member's details closed with their send-message button: a direct conversation follows.
    using DirectConversation = std::function<void(const MemberRecord &)>;
    using NewSession = std::function<void(const MemberRecord &)>;

    ContactList(AppState &state, std::function<Task<>()> refresh, QWidget *parent = nullptr);

    void setActions(DirectConversation direct, NewSession newSession);
    // Reads the state again. The filter is absent for all members, "" for those without department, else an id.
    void update(const QString &query, const std::optional<QString> &departmentFilter);

    TextField &search() const { return *m_search; }
    ChoiceField &departments() const { return *m_departments; }
    TileList &list() const { return *m_list; }
    QString countText() const;
    const RecordListModel<MemberRow> &model() const { return *m_model; }

signals:
    void searchEdited(const QString &text);
    void departmentChosen(const std::optional<QString> &filter);

private:
    Task<> openDetails(MemberRecord member);
    Task<> openMenu(QPersistentModelIndex row, QPoint globalPosition);
    Task<> deleteMember(MemberRecord member);
    std::optional<MemberRecord> recordAt(const QModelIndex &index) const;
    void updateDepartments(const std::optional<QString> &effective);

    AppState &m_state;
    TextField *m_search;
    ChoiceField *m_departments;
    Label *m_count;
    TileList *m_list;
    RecordListModel<MemberRow> *m_model;
    AvatarPainter *m_avatars;
    PullToRefresh *m_pull;
    DirectConversation m_direct;
    NewSession m_newSession;
};

} // namespace dravik
