// The chat screen's app bar and the status lines above its list.
#include "ui/chat/chat_page.h"

#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "ui/chat/attachment_sender.h"
#include "ui/chat/composer.h"
#include "ui/chat/merge_selection.h"
#include "ui/chat/message_list.h"
#include "ui/chat/message_window.h"
#include "ui/kit/button.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/icon.h"
#include "ui/kit/label.h"
#include "ui/kit/progress.h"
#include "ui/kit/theme.h"

#include <QLayout>

namespace dravik {

namespace {

// One title covers three cases: m_left set, conversation deleted, and conversation hidden.
constexpr auto kLeftTitle = "会话已隐藏";
IconButton *barButton(const char *icon, const QString &tooltip, const QString &name)
{
    auto *button = new IconButton(Icon(icon), tooltip);
    button->setObjectName(name);
    button->setColor(theme::kText);
    return button;
}

} // namespace

// Creates the buttons once and wires them; which of them show is left to updateAppBar(). The
// cancel button is not added as an action because it takes the leading slot during selection. The
// click handlers start their tasks without waiting for them.
void ChatPage::buildAppBar()
{
    m_cancelSelection = barButton("close", "取消多选", "chat-cancel-selection");
    // Kept by the page until the header shows it.
    m_cancelSelection->setParent(this);
    m_cancelSelection->hide();
    connect(m_cancelSelection, &QAbstractButton::clicked, this, [this] { m_merge->cancel(); });

    m_newSession = barButton("chat-plus-outline", "与同一成员新建会话", "chat-new-session");
    connect(m_newSession, &QAbstractButton::clicked, this, [this] { newSession(); });
    addAction(m_newSession);
    m_audioCall = barButton("phone-outline", "语音通话", "chat-audio-call");
    connect(m_audioCall, &QAbstractButton::clicked, this, [this] { call("audio"); });
    addAction(m_audioCall);
    m_videoCall = barButton("video-outline", "视频通话", "chat-video-call");
    connect(m_videoCall, &QAbstractButton::clicked, this, [this] { call("video"); });
    addAction(m_videoCall);
    m_menu = barButton("dots-vertical", "更多", "chat-menu");
    connect(m_menu, &QAbstractButton::clicked, this, [this] { openMenu(); });
    addAction(m_menu);
}

// Picks one of three states: left, selecting or normal. Left wins over selecting, so a chat that
// is hidden in the middle of a selection drops the selection header. Call after any change to the
// selection, the record, the members or the connection.
void ChatPage::updateAppBar()
{
    const QString id = m_conversation.id();
    const bool left = m_left || m_state.isConversationDeleted(id) || m_state.isConversationHidden(id);
    const bool selecting = !left && m_merge->selecting();
    const ConversationRecord conversation = currentConversation();
    const bool actions = !left && !selecting;

    // Calls and new sessions need one definite peer, so these three buttons appear in direct chats
    // only.
    m_newSession->setVisible(actions && conversation.isDirect());
    m_audioCall->setVisible(actions && conversation.isDirect());
    m_videoCall->setVisible(actions && conversation.isDirect());
    m_menu->setVisible(actions);
    setLeading(selecting ? m_cancelSelection : nullptr);

    if (left) {
        setTitle(kLeftTitle);
        setSubtitle({}, theme::kSecondaryText);
        return;
    }
    if (selecting) {
        // Once the selected messages are being sent, the selection can no longer be cancelled from
        // here.
        m_cancelSelection->setEnabled(!m_merge->sending());
        setTitle("已选择 " + QString::number(m_merge->count()) + " 条");
        setSubtitle({}, theme::kSecondaryText);
        return;
    }
    // The title names the record's peer as the directory knows them, else the first other member of the chat.
    std::optional<MemberRecord> peer = m_state.member(conversation.peerId().value_or(QString()));
    if (!peer)
        peer = listedPeer();
    setTitle(m_state.conversationOperations().conversationTitle(conversation, peer));
    if (m_state.syncConnected())
        setSubtitle(QString::number(m_window->members().size()) + kConnectedSuffix, theme::kPrimary);
    else
        setSubtitle(kReconnectingText, theme::kWarning);
    m_pausedLine->setVisible(conversation.automationPaused());
}

// Shows the progress line and the empty note according to the window's present contents.
void ChatPage::updateStatusLines()
{
    // m_attachments may be null, and then only loading counts.
    m_progress->setVisible(m_window->loading() || (m_attachments && m_attachments->attaching()));
    // An unsent outbox row counts as content, and during loading the note stays away so that it
    // does not flash before the first messages arrive.
    const bool empty = m_window->messages().isEmpty() && m_window->outboxRows().isEmpty() && !m_window->loading();
    // The note is laid over the list by hand, so it has to be fitted again whenever the list
    // changes size.
    m_empty->setGeometry(m_list->rect());
    m_empty->setVisible(empty);
}

} // namespace dravik
