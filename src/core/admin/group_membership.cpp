/*
 * Sends the member requests of a conversation to the service and words their failures for the
 * user. Loading and removing ask for a session, send one request and let a failure reach the
 * caller. The batch add instead catches each member's failure, turns it into a line through
 * groupMemberError and goes on, so its caller learns the result from the outcome and not from an
 * exception.
 */
#include "core/admin/group_membership.h"

#include "base/errors.h"
#include "core/api/api.h"
#include "core/state/session_guard.h"

namespace dravik {

namespace {

const QString kInvalidMember = "invalid_member";
constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kConflict = 409;

} // namespace

QString GroupAddOutcome::notice() const
{
    if (failures.isEmpty())
        return "已添加 " + QString::number(added) + " 位成员";
    return "已添加 " + QString::number(added) + " 位；" + QString::number(failures.size()) + " 位失败：" +
           failures.join("；");
}

QString groupMemberError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &failure) {
        // A 400 with any other code matches none of the tests below and ends in the service's own
        // message.
        if (failure.status() == kBadRequest && failure.code() == kInvalidMember)
            return "该成员无效或已经在群内，请刷新后重试";
        if (failure.status() == kForbidden)
            return "没有权限：只有群主或管理员可以管理该群成员";
        if (failure.status() == kNotFound)
            return "会话或成员不存在，可能已被删除";
        if (failure.status() == kConflict)
            return "操作冲突：群成员状态已变化，请刷新后重试";
        return failure.message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}

Task<QList<MemberRecord>> loadConversationMembers(SessionGuard session, QString conversationId)
{
    session.requireSession();
    co_return co_await session.api().list<MemberRecord>(ApiPath("conversations") / conversationId / "members");
}

Task<GroupAddOutcome> addGroupMembers(SessionGuard session, QString conversationId, QStringList memberIds,
                                      QHash<QString, QString> names)
{
    GroupAddOutcome outcome;
    for (const QString &memberId : memberIds) {
        if (!session.current() || !session.hasSession()) {
            outcome.stopped = true;
            co_return outcome;
        }
        // Held until the session has been checked again, so that a failure that arrives after the
        // session is gone is dropped instead of listed.
        std::exception_ptr failure;
        try {
            co_await session.api().request("POST", ApiPath("conversations") / conversationId / "members",
                                           OrderedJson{{"user_id", memberId}});
        } catch (...) {
            failure = std::current_exception();
        }
        // The request just awaited is then counted neither way, so `added` can be one lower than
        // what the service carried out.
        if (!session.current()) {
            outcome.stopped = true;
            co_return outcome;
        }
        // With ids a, b and c, where only b is refused, the loop still reaches c and ends with
        // added 2 and one failure line.
        if (failure)
            outcome.failures.append(names.value(memberId, memberId) + "：" + groupMemberError(failure));
        else
            ++outcome.added;
    }
    co_return outcome;
}

Task<> removeGroupMember(SessionGuard session, QString conversationId, QString memberId)
{
    session.requireSession();
    co_await session.api().request("DELETE", ApiPath("conversations") / conversationId / "members" / memberId);
}

} // namespace dravik
