/*
 * findMentionQuery() locates the open mention, mentionMatches() filters the members by its query,
 * and replaceMention() puts the chosen one in. The functions keep no state, so the mention found
 * earlier is passed back in and compared with the text anew.
 */
#include "core/chat/mention_query.h"

#include <algorithm>

namespace dravik {

namespace {

const QString kUnnamedMember = QStringLiteral("成员");

} // namespace

MentionQuery findMentionQuery(const QString &text, qsizetype selectionStart, qsizetype selectionEnd)
{
    if (selectionStart < 0 || selectionStart != selectionEnd)
        return {};
    const qsizetype caret = std::min(selectionStart, text.size());
    // With the caret at 0 the search below would start from -1, which Qt takes as the last
    // character.
    if (caret == 0)
        return {};
    const qsizetype at = text.lastIndexOf(u'@', caret - 1);
    // The distance includes the "@", so the query has at most 31 units. In "hi @an" with the caret
    // at 6, the "@" is at 3 and the query is "an".
    if (at < 0 || caret - at > kMentionReach)
        return {};
    const QString query = text.mid(at + 1, caret - at - 1);
    if (query.contains(u'\n'))
        return {};
    return {at, query};
}

QString mentionText(const MemberRecord &member)
{
    const QString name = member.displayName();
    return "@" + (name.isEmpty() ? kUnnamedMember : name) + " ";
}

TextEditing replaceMention(const TextEditing &editing, const MentionQuery &mention, const MemberRecord &member)
{
    if (!mention.open())
        return editing;
    const QString typed = "@" + mention.query;
    // mid() clips at the end of the text, so a text that has since become shorter just fails to
    // match.
    if (QStringView(editing.text).mid(mention.start, typed.size()) != typed)
        return editing;
    const QString inserted = mentionText(member);
    TextEditing result;
    result.text = editing.text;
    result.text.replace(mention.start, typed.size(), inserted);
    // A mention at 3 replaced by "@Anna " puts the caret at 9, after the space.
    result.selectionStart = mention.start + inserted.size();
    result.selectionEnd = result.selectionStart;
    return result;
}

QList<MemberRecord> mentionMatches(const QList<MemberRecord> &members, const QString &userId, const QString &query)
{
    const QString wanted = query.trimmed().toLower();
    QList<MemberRecord> matches;
    for (const MemberRecord &member : members) {
        if (member.id() == userId)
            continue;
        // An empty query is contained in every name, so a bare "@" lists all the others.
        if (member.displayName().toLower().contains(wanted))
            matches.append(member);
    }
    return matches;
}

QString mentionRole(const MemberRecord &member, const QString &ownerId)
{
    // The owner is tested first, so an owner who is also an admin is shown as owner.
    if (!ownerId.isEmpty() && member.id() == ownerId)
        return QStringLiteral("群主");
    if (member.isAdmin())
        return QStringLiteral("管理员");
    return kUnnamedMember;
}

} // namespace dravik
