// Who is in a conversation, and the changes that a group's owner or an organization administrator makes to it. A
// batch of adds goes one member at a time; it stops, without a word, as soon as its session is no longer the one in
// place, so that no add is ever sent under another session.
#pragma once

#include "base/task.h"
#include "core/records/member_record.h"
#include "core/state/session_guard.h"

#include <QHash>
#include <QStringList>

#include <exception>

namespace dravik {

struct GroupAddOutcome {
    int added = 0;
    // One line per failed member: its name, "：" and the failure's text.
    QStringList failures;
    // The session went away during the batch; the rest was not sent.
    bool stopped = false;

    // "已添加 2 位；1 位失败：…" or "已添加 3 位成员".
    QString notice() const;
};

// The text of a failed add, removal or leave.
QString groupMemberError(const std::exception_ptr &error);

// The conversation's members as the service lists them. Fails like the request; the caller drops the result when
// the guard's session has gone.
Task<QList<MemberRecord>> loadConversationMembers(SessionGuard session, QString conversationId);

// Adds the members in order, each awaited before the next. Names are looked up in `names`, else the id is used.
Task<GroupAddOutcome> addGroupMembers(SessionGuard session, QString conversationId, QStringList memberIds,
                                      QHash<QString, QString> names);

Task<> removeGroupMember(SessionGuard session, QString conversationId, QString memberId);

} // namespace dravik
