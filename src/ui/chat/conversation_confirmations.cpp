/*
 * Each function words its question first and then hands confirm() an action that does the work, so
 * nothing is hidden or deleted before the dialog runs that action. The action holds a copy of the
 * record's id but only a plain pointer to the state, which must outlive the dialog.
 */
#include "ui/chat/conversation_confirmations.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/state/directory.h"
#include "ui/kit/dialogs.h"

namespace dravik {

namespace {

// Shown by both dialogs while their action runs, hiding included.
constexpr auto kBusyLabel = "正在删除…";

} // namespace

// The record is taken by value and so lives through the wait; the context is a reference that the
// caller must keep alive.
Task<bool> confirmHideConversation(QWidget &context, AppState *state, ConversationRecord conversation)
{
    const QString id = conversation.id();
    // A direct conversation often has no title of its own: it is named as the list names it.
    QString title = conversation.title().value_or(QString());
    // A title of spaces alone counts as missing; any other is shown untrimmed.
    if (title.trimmed().isEmpty())
        title = state->conversationOperations().conversationTitle(conversation);
    const QString text =
        "“" + title +
        "”将从本机列表隐藏，本机缓存的聊天记录会被清除。服务器和其他成员仍保留该会话与全部消息，本操作不影响他们。";
    co_return co_await confirm(context, "仅在本机隐藏此会话？", text,
                               {.confirmLabel = "仅本机隐藏",
                                .cancelLabel = "取消",
                                .destructive = true,
                                .closesOnClickOutside = false,
                                .action = [state, id] { return state->conversationOperations().hideConversation(id); },
                                .busyLabel = kBusyLabel});
}

Task<bool> confirmDeleteMember(QWidget &context, AppState *state, MemberRecord member)
{
    // Asked once, before the dialog opens; the action does not ask again.
    if (!state->directory().canDeleteMember(member))
        co_return false;
    const QString id = member.id();
    const QString text =
        "删除“" + member.displayName() +
        "”后，其凭证立即撤销，无法继续连接。与该员工的私聊及记录将移除；群内历史消息会保留。此操作无法撤销。";
    co_return co_await confirm(context, "删除数字员工？", text,
                               {.confirmLabel = "删除数字员工",
                                .cancelLabel = "取消",
                                .destructive = true,
                                .closesOnClickOutside = false,
                                .action = [state, id] { return state->directory().deleteMember(id); },
                                .busyLabel = kBusyLabel});
}

} // namespace dravik
