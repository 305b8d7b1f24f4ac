#include "ui/chat/conversation_confirmations.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/state/directory.h"
#include "ui/kit/dialogs.h"

namespace dravik {

namespace {

constexpr auto kBusyLabel = "正在删除…";

} // namespace

Task<bool> confirmHideConversation(QWidget &context, AppState *state, ConversationRecord conversation)
{
    const QString id = conversation.id();
    // A direct conversation often has no title of its own: it is named as the list names it.
    QString title = conversation.title().value_or(QString());
    if (title.trimmed().isEmpty())
        title = state->conversationOperations().conversationTitle(conversation);
    const QString text = "「" + title + "」只会从本机的会话列表和缓存中隐藏，其他设备和其他成员不受影响。";
    co_return co_await confirm(context, "仅在本机隐藏此会话？", text,
                               {.confirmLabel = "仅本机隐藏",
                                .cancelLabel = "取消",
                                .closesOnClickOutside = false,
                                .action = [state, id] { return state->conversationOperations().hideConversation(id); },
                                .busyLabel = kBusyLabel});
}

Task<bool> confirmDeleteMember(QWidget &context, AppState *state, MemberRecord member)
{
    if (!state->directory().canDeleteMember(member))
        co_return false;
    const QString id = member.id();
    const QString text = "将删除「" + member.displayName() +
                         "」。它的凭证会立即吊销，与它的单聊和相关记录会被移除，群聊历史保留。此操作无法撤销。";
    co_return co_await confirm(context, "删除数字员工？", text,
                               {.confirmLabel = "删除数字员工",
                                .cancelLabel = "取消",
                                .destructive = true,
                                .closesOnClickOutside = false,
                                .action = [state, id] { return state->directory().deleteMember(id); },
                                .busyLabel = kBusyLabel});
}

} // namespace dravik
