// Finding the "@" that the user is typing a member's name after, the members that fit it, and putting the chosen
// name in its place. Offsets count UTF-16 code units, as the text field does.
#pragma once

#include "core/records/member_record.h"
#include "core/text/emoji.h"

#include <QList>
#include <QString>

namespace dravik {

// The "@" and what follows it up to the caret; closed when start is -1.
struct MentionQuery {
    qsizetype start = -1;
    QString query;

    bool open() const { return start >= 0; }
    friend bool operator==(const MentionQuery &, const MentionQuery &) = default;
};

// How far after its "@" the caret may be for the mention to stay open, in UTF-16 code units.
inline constexpr qsizetype kMentionReach = 32;

// Open only for a collapsed selection whose caret is within reach of the last "@" before it, with no line break
// between them.
MentionQuery findMentionQuery(const QString &text, qsizetype selectionStart, qsizetype selectionEnd);

// The text put in for a chosen member: "@", the display name (or "成员" without one) and a space.
QString mentionText(const MemberRecord &member);

// Replaces exactly the "@" and its query, wherever the caret is now, and puts the caret after the name. Gives the
// editing unchanged when the text at that place is no longer the "@" and its query.
TextEditing replaceMention(const TextEditing &editing, const MentionQuery &mention, const MemberRecord &member);

// The members other than the user whose display name holds the trimmed query, ignoring case, in list order.
QList<MemberRecord> mentionMatches(const QList<MemberRecord> &members, const QString &userId, const QString &query);

// "群主" for the conversation's owner, "管理员" for an admin, else "成员".
QString mentionRole(const MemberRecord &member, const QString &ownerId);

} // namespace dravik
