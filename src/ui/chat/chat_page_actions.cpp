// What the chat screen's app bar starts: a call, a new session with the same member, the chat menu's entries, and
// the merged forward view.
#include "ui/chat/chat_page.h"

#include "base/ids.h"
#include "base/json.h"
#include "core/api/api.h"
#include "core/chat/media_access.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/state/outbox.h"
#include "core/state/session_guard.h"
#include "ui/admin/group_members_page.h"
#include "ui/calls/call_page.h"
#include "ui/chat/conversation_confirmations.h"
#include "ui/chat/merged_forward_view.h"
#include "ui/chat/message_list.h"
#include "ui/chat/message_window.h"
#include "ui/files/device_history_dialog.h"
#include "ui/files/files_page.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/profile/weekly_usage_row.h"

namespace dravik {

namespace {

// Wraps a title and text into a version 1 card with a single reply action. The reply value carries
// the title, so the answer tells which card was confirmed: a card titled 周报 gets the value
// 确认收到：周报. The action sits in a one-element list, because actions is an array.
OrderedJson confirmationCard(const QString &title, const QString &text)
{
    const OrderedJson action{
        {"id", "confirm"}, {"label", "确认收到"}, {"kind", "reply"}, {"value", "确认收到：" + title}};
    return OrderedJson{{"version", 1}, {"title", title}, {"text", text}, {"actions", QList<OrderedJson>{action}}};
}

} // namespace

// Prefers the record in the state's conversation list, matched by id, because it follows renames
// and pausing while m_conversation may lag behind. A conversation that is not listed falls back to
// the page's own record. The result is a copy, so callers can hold it across a co_await.
ConversationRecord ChatPage::currentConversation() const
{
    for (const ConversationRecord &listed : m_state.conversations()) {
        if (listed.id() == m_conversation.id())
            return listed;
    }
    return m_conversation;
}

// Takes the first window member that is not the user, so in a group the answer is simply whoever
// comes first. The state's record for that member wins over the window's, which serves only when
// the state does not know the id. Empty while the window has no other member.
std::optional<MemberRecord> ChatPage::listedPeer() const
{
    const QString userId = m_state.userId();
    for (const MemberRecord &member : m_window->members()) {
        if (member.id() == userId)
            continue;
        if (auto known = m_state.member(member.id()))
            return known;
        return member;
    }
    return std::nullopt;
}

// A direct chat can be renamed by either side; any other chat only by a human user who is an admin
// or the owner. Without a signed-in user the answer there is no.
bool ChatPage::canRename(const ConversationRecord &conversation) const
{
    if (conversation.isDirect())
        return true;
    const auto &user = m_state.user();
    if (!user || !user->isHuman())
        return false;
    return user->role() == "admin" || conversation.ownerId() == m_state.userId();
}

// Media stops before the flight is entered, so even a press that starts no second call silences
// playback.
Task<> ChatPage::call(QString mode)
{
    stopMedia();
    // A second press while the first call starts or shows makes no second call.
    co_await m_callFlight.run([this, mode] { return startCall(mode); });
}

// Asks the server for a call with the listed peer and opens it. Reached through call(), whose
// flight keeps two of these from overlapping.
Task<> ChatPage::startCall(QString mode)
{
    const auto peer = listedPeer();
    if (!peer || !peer->realtimeAudio()) {
        showError(*this, kNoRealtimeAudioText);
        co_return;
    }
    // The client and the session generation are noted before the wait. If either differs
    // afterwards, the user has signed out or changed session, and neither the call nor its error
    // belongs on screen any more.
    const std::shared_ptr<Api> api = m_state.api();
    const quint64 generation = m_state.sessionGeneration();
    const QString conversationId = m_conversation.id();
    const auto sameSession = [this, api, generation] {
        return m_state.api() == api && m_state.sessionGeneration() == generation;
    };
    std::optional<CallRecord> started;
    try {
        // Inside the try, so that whatever it throws is shown like a failed request.
        requireClient(api);
        const OrderedJson body{{"callee_id", peer->id()},
                               {"conversation_id", conversationId},
                               {"client_call_id", newUuid()},
                               {"mode", mode}};
        started = CallRecord(co_await api->request("POST", ApiPath("calls"), body));
    } catch (const std::exception &error) {
        if (sameSession())
            showError(*this, error);
        co_return;
    }
    // The chat may have been deleted while the request ran; the started call is then not opened.
    if (!sameSession() || m_state.isConversationDeleted(conversationId))
        co_return;
    // A host that supplied m_openCall decides where the call appears. Otherwise the call page goes
    // on the navigator around this page, and with neither nothing opens.
    if (m_openCall)
        co_await settled(m_openCall(*started));
    else if (auto *navigator = Navigator::of(this))
        co_await CallPage::open(*navigator, m_state, *started);
}

// Starts another conversation with the same peer and shows it in place of this one.
Task<> ChatPage::newSession()
{
    stopMedia();
    std::optional<MemberRecord> peer = listedPeer();
    try {
        // The window may not have its members yet, so the peer is then looked up from the
        // conversation record, which can take a request and can fail.
        if (!peer)
            peer = co_await m_state.conversationOperations().conversationPeer(currentConversation());
        if (!peer) {
            showError(*this, kNoPeerText);
            co_return;
        }
        const auto title = co_await askText(*this, "与 " + peer->displayName() + " 新建会话",
                                            {.hint = "会话名称，例如：合同审核（可留空）"});
        // Only a cancelled dialog stops here. An empty name goes on to startSession, as the hint
        // says it may be left blank.
        if (!title)
            co_return;
        const ConversationRecord created = co_await m_state.conversationOperations().startSession(peer->id(), *title);
        // With m_openConversation set the host switches chats itself; a page of its own is
        // replaced instead, so chats do not pile up on the navigator.
        if (m_openConversation) {
            m_openConversation(created);
        } else if (Navigator *navigator = Navigator::of(this)) {
            navigator->replace(new ChatPage(m_state, created));
        }
    } catch (const std::exception &error) {
        showError(*this, error);
    }
}

// Builds the entries afresh at each opening from the current record. Each value must have a
// matching branch in menu(), where an unknown value does nothing. Only groups get a pause entry,
// and it is either pause or resume, never both.
QList<MenuItem> ChatPage::menuItems() const
{
    const ConversationRecord conversation = currentConversation();
    QList<MenuItem> items;
    items.append({.value = "members",
                  .text = conversation.isGroup() ? "群聊设置" : "会话成员",
                  .icon = Icon("account-group-outline")});
    if (canRename(conversation))
        items.append({.value = "rename", .text = "重命名会话", .icon = Icon("pencil-outline")});
    items.append({.value = "files", .text = "会话文件", .icon = Icon("folder-outline")});
    if (m_state.deviceHistory())
        items.append({.value = "device-history", .text = "从其他设备同步", .icon = Icon("cellphone-arrow-down")});
    items.append({.value = "card", .text = "发送卡片", .icon = Icon("card-text-outline")});
    items.append(
        {.value = "delete", .text = "隐藏会话（仅本机）", .icon = Icon("eye-off-outline"), .destructive = true});
    if (conversation.isGroup()) {
        if (conversation.automationPaused())
            items.append({.value = "resume", .text = "继续 Agent 讨论", .icon = Icon("play-circle-outline")});
        else
            items.append({.value = "pause", .text = "暂停 Agent 讨论", .icon = Icon("pause-circle-outline")});
    }
    return items;
}

// Gives the usage row only for a direct chat whose peer is an agent, and null otherwise. The peer
// named by the record comes first; listedPeer() steps in when the state does not know that id. The
// widget has no parent yet and is handed to openMenuBelow.
QWidget *ChatPage::menuUsageEntry() const
{
    const ConversationRecord conversation = currentConversation();
    if (!conversation.isDirect())
        return nullptr;
    std::optional<MemberRecord> peer = m_state.member(conversation.peerId().value_or(QString()));
    if (!peer)
        peer = listedPeer();
    if (!peer || !peer->isAgent())
        return nullptr;
    return new WeeklyUsageMenuEntry(new WeeklyUsageRow(m_state, OrganizationScope(m_state), peer->id()));
}

Task<> ChatPage::openMenu()
{
    const auto chosen = co_await openMenuBelow(*m_menu, menuItems(), menuUsageEntry());
    if (chosen)
        co_await menu(*chosen);
}

// Runs one chosen entry. showMembers, rename, sendCard and setAutomationPaused catch nothing
// themselves, so a failure in them ends in the catch below.
Task<> ChatPage::menu(QString value)
{
    stopMedia();
    try {
        if (value == "members") {
            co_await showMembers();
        } else if (value == "rename") {
            co_await rename();
        } else if (value == "files") {
            if (Navigator *navigator = Navigator::of(this)) {
                co_await settled(navigator->push(new FilesPage(
                    m_state, {.conversationId = m_conversation.id(), .title = "会话文件", .embedded = false})));
            }
        } else if (value == "device-history") {
            // Asked again although the entry was offered, since the history may have gone while
            // the menu was open.
            if (const auto history = m_state.deviceHistory()) {
                co_await showDeviceHistory(*this, history, m_conversation.id());
                // Brings the rows that the sync stored locally into the open window.
                co_await m_window->localRefresh();
            }
        } else if (value == "card") {
            co_await sendCard();
        } else if (value == "delete") {
            // Hiding needs the listed record; a conversation that is no longer in the list is left
            // alone. The loop ends after the first match.
            for (const ConversationRecord &listed : m_state.conversations()) {
                if (listed.id() == m_conversation.id()) {
                    co_await confirmHideConversation(*this, &m_state, listed);
                    break;
                }
            }
        } else if (value == "pause" || value == "resume") {
            co_await setAutomationPaused(value == "pause");
        }
    } catch (const std::exception &error) {
        showError(*this, error);
    }
}

// A true result from the dialog means that the user left. Otherwise the window reloads, because
// members may have changed in the dialog.
Task<> ChatPage::showMembers()
{
    if (co_await showGroupMembers(*this, &m_state, currentConversation())) {
        // The user left the group: a page of its own closes, the home screen's pane follows the lists.
        if (!m_openConversation && Navigator::of(this))
            Navigator::of(this)->pop();
        co_return;
    }
    co_await m_window->load();
}

// Offers the current title for editing. Cancelling or clearing the field keeps the old name.
Task<> ChatPage::rename()
{
    const QString current = currentConversation().title().value_or(QString());
    const auto title = co_await askText(*this, "会话名称", {.initial = current});
    if (!title || title->isEmpty())
        co_return;
    co_await m_state.conversationOperations().renameConversation(m_conversation.id(), *title);
}

// Asks for title and content in turn; cancelling either sends nothing. The title must not be
// empty, while empty content is accepted.
Task<> ChatPage::sendCard()
{
    const auto title = co_await askText(*this, "卡片标题");
    if (!title || title->isEmpty())
        co_return;
    const auto text = co_await askText(*this, "卡片内容", {.multiline = true});
    if (!text)
        co_return;
    co_await m_state.outbox().sendWithClientId(m_conversation.id(), "card", confirmationCard(*title, *text));
    // The refresh comes before the scroll, so that the card's new row exists when the list moves
    // to its end.
    co_await m_window->localRefresh();
    toBottom();
}

Task<> ChatPage::setAutomationPaused(bool paused)
{
    const std::shared_ptr<Api> api = requireClient(m_state.api());
    co_await api->request("POST", ApiPath("conversations") / m_conversation.id() / "automation",
                          OrderedJson{{"paused", paused}});
    // The paused flag is read from the state's records, so the refresh is what makes the menu and
    // the status line follow. A failed request throws before this point and leaves both as they
    // were.
    co_await m_state.refresh();
    showError(*this, paused ? "已暂停 Agent 讨论" : "已恢复 Agent 讨论");
}

// Opens the view only while access to this chat's media is current and the record is version 1
// with an entry list. Anything else is ignored without a message.
Task<> ChatPage::openMergedForward(MergedForwardRecord record)
{
    const MediaAccess access(m_state, m_conversation.id());
    if (!access.current() || record.version() != 1 || !record.hasEntryList())
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        co_await settled(navigator->push(new MergedForwardView(m_state, m_conversation.id(), std::move(record))));
}

} // namespace dravik
