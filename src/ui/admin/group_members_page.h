// A conversation's members, opened from the chat's menu. For a group it is the group's settings: its owner or an
// organization administrator adds and removes members, and every other member may leave. For a direct
// conversation it only lists the two. The page ends with true when the user left the group. Loads and batches of
// adds stop as soon as the session they began in has gone.
#pragma once

#include "base/task.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"
#include "ui/kit/page.h"

class QVBoxLayout;

namespace dravik {

class AppState;
class Banner;
class Button;
class Label;
class ProgressBar;
class RoleBadge;
class Tile;
class IconButton;

class GroupMembersPage : public Page {
    Q_OBJECT

public:
    GroupMembersPage(AppState &state, ConversationRecord conversation, QWidget *parent = nullptr);

    Task<> load();
    Task<> addMembers();
    Task<> removeMember(MemberRecord member);
    Task<> leaveGroup();

    const QList<MemberRecord> &members() const { return m_members; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isGroup() const { return m_conversation.isGroup(); }
    bool isOwner() const;
    bool canManage() const;
    bool canLeave() const { return isGroup() && !isOwner(); }

private:
    struct Row {
        QString id;
        Tile *tile;
        RoleBadge *badge;
        IconButton *remove;
    };

    void notify(const QString &text);
    void setBusy(bool busy);
    void update();
    void updateRows();

    AppState &m_state;
    ConversationRecord m_conversation;
    QList<MemberRecord> m_members;
    bool m_loading = true;
    bool m_busy = false;
    QString m_error;

    ProgressBar *m_progress;
    Banner *m_errorBanner;
    QWidget *m_avatarSlot;
    Label *m_title;
    Label *m_count;
    Label *m_empty;
    QVBoxLayout *m_rowsColumn;
    QList<Row> m_rows;
    Button *m_add;
    Button *m_leave;
    Label *m_ownerNote;
};

// Opens the page for the conversation; true when the user left the group there.
Task<bool> showGroupMembers(QWidget &context, AppState *state, ConversationRecord conversation);

} // namespace dravik
