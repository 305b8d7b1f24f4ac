// The conversation screen of one conversation record. The home screen embeds it in its chat pane or opens it as a
// page of its own. It is made of collaborators: the message window read from the store, the list of rows, the
// history navigator and the composer.
#pragma once

#include "base/async.h"
#include "core/chat/media_reference.h"
#include "core/records/call_record.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"
#include "core/records/message_bodies.h"
#include "core/records/message_record.h"
#include "ui/chat/message_window.h"
#include "ui/kit/menu.h"
#include "ui/kit/page.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace dravik {

class Api;
class AppState;
class Navigator;
class Banner;
class Button;
class HistoryNavigator;
class HistoryPanel;
class ChatVoice;
class MessageActions;
class VoicePlaybackController;
class MessageList;
class MessageOptions;
class MessageRows;
class MergeSelection;
class MergeToolbar;
class Composer;
class EmptyState;
class IconButton;
class Label;
class MergedForwardRecord;
class ProgressBar;
class AgentActivityPanel;
class AttachmentCapabilities;
class AttachmentSender;
class ChatFileDrop;

class ChatPage : public Page {
    Q_OBJECT

public:
    // Called with a new conversation that the chat created, such as a further session with the same colleague.
    using OpenConversation = std::function<void(const ConversationRecord &)>;
    // Shows the call that the chat started and ends when its screen closes.
    using OpenCall = std::function<Task<>(CallRecord call)>;

    static inline const QString kConnectedSuffix = " 位成员 · 已连接";
    static inline const QString kReconnectingText = "正在重连 · 消息已保存在本机";
    static inline const QString kPausedText = "Agent 自动讨论已暂停，发送消息或手动继续。";
    static inline const QString kNoRealtimeAudioText = "对方尚未启用实时语音";
    static inline const QString kNoPeerText = "对方已不可用，无法新建会话";

    ChatPage(AppState &state, ConversationRecord conversation, OpenConversation openConversation = {},
             QWidget *parent = nullptr);
    ~ChatPage() override;

    // A fresher record of the same conversation; the screen keeps its state.
    void setConversation(ConversationRecord conversation);
    const ConversationRecord &conversation() const { return m_conversation; }

    MessageWindow &messageWindow() const { return *m_window; }
    MessageList &messageList() const { return *m_list; }
    HistoryNavigator &historyNavigator() const { return *m_navigator; }
    Composer &composer() const { return *m_composer; }
    MessageOptions &messageOptions() const { return *m_options; }
    MessageActions &messageActions() const { return *m_actions; }
    // The multi-selection: its count, cancel() and send() are what the app bar and the toolbar offer while it is on.
    MergeSelection &mergeSelection() const { return *m_merge; }
    MergeToolbar &mergeToolbar() const { return *m_mergeBar; }
    // Sends pasted images with the text, picked and dropped files, and voice clips.
    AttachmentSender &attachments() const { return *m_attachments; }

    // Whether the screen is on top in a window in the foreground.
    bool shown() const;

    Task<> send();
    Task<> loadEarlier();

    // The app bar's actions. A call is one at a time: asking again while one starts or shows does nothing.
    void setOpenCall(OpenCall openCall) { m_openCall = std::move(openCall); }
    Task<> call(QString mode = "audio");
    Task<> newSession();
    // Plays or stops the voice message; one plays at a time, and only while the screen is shown.
    Task<> toggleVoice(MessageRecord message);
    // Ends every voice activity of the chat: a held talk button, a recording (its clip is not sent) and what plays.
    // Opening media, an attachment, the menu, a new session or a call runs it, and so does a page covering the chat,
    // the window leaving the foreground and the conversation going away.
    void stopMedia();
    // Shows the image or video in the viewer once what plays has stopped.
    Task<> openMedia(MediaReference reference);
    // The chat menu's entries as they stand, and running one by its value.
    QList<MenuItem> menuItems() const;
    // The peer's weekly usage above the menu's entries, for a direct conversation with a digital employee; else none.
    QWidget *menuUsageEntry() const;
    Task<> menu(QString value);
    bool canRename(const ConversationRecord &conversation) const;
    // The record as the state lists it now, else the one the screen was opened with.
    ConversationRecord currentConversation() const;

    Task<> openMergedForward(MergedForwardRecord record);

    // Scrolls the message's row to the top of the list and tints it; the list stops following the newest.
    void jumpToHistory(const MessageRecord &message);
    void toBottom();
    HistoryPanel &historyPanel() const { return *m_panel; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape ends a selection of messages before it may close the page.
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildAppBar();
    void updateAppBar();
    void updateStatusLines();
    // The first member of the conversation other than the user, as the directory knows them when it does.
    std::optional<MemberRecord> listedPeer() const;
    Task<> startCall(QString mode);
    Task<> openMenu();
    Task<> showMembers();
    Task<> rename();
    Task<> sendCard();
    Task<> setAutomationPaused(bool paused);
    void showWindow(bool windowChanged);
    // Tells the notifications which conversation is before the user: this one while it is shown.
    void syncNotificationFocus();
    void leave();
    void placePanel();
    Task<> retry(QString id);
    // Builds the rows anew from the window, the outbox and the selection.
    void showRows();
    // Tells the list only what the window's change touched.
    void showChange(const MessageWindow::Change &change);
    std::optional<MessageRecord> shownMessage(const QString &id) const;
    void mountMessageActions(QWidget *body);
    QWidget *mediaPreview(const QString &kind, const MediaMessageBody &body);

    AppState &m_state;
    ConversationRecord m_conversation;
    OpenConversation m_openConversation;

    MessageWindow *m_window = nullptr;
    HistoryNavigator *m_navigator = nullptr;
    HistoryPanel *m_panel = nullptr;
    MessageList *m_list = nullptr;
    Banner *m_loadError = nullptr;
    Button *m_earlier = nullptr;
    AgentActivityPanel *m_activity = nullptr;
    AttachmentCapabilities *m_capabilities = nullptr;
    Composer *m_composer = nullptr;
    ProgressBar *m_progress = nullptr;
    Label *m_pausedLine = nullptr;
    EmptyState *m_empty = nullptr;
    IconButton *m_newSession = nullptr;
    IconButton *m_audioCall = nullptr;
    IconButton *m_videoCall = nullptr;
    IconButton *m_menu = nullptr;
    IconButton *m_cancelSelection = nullptr;
    OpenCall m_openCall;
    SingleFlight m_callFlight;
    bool m_left = false;
    // Raised by every voice tap and every stop; a tap that finds it changed after its wait gives up.
    quint64 m_mediaGeneration = 0;
    MessageOptions *m_options = nullptr;
    MessageActions *m_actions = nullptr;
    VoicePlaybackController *m_voicePlayback = nullptr;
    ChatVoice *m_voice = nullptr;
    MergeSelection *m_merge = nullptr;
    MergeToolbar *m_mergeBar = nullptr;
    std::unique_ptr<MessageRows> m_rows;
    AttachmentSender *m_attachments = nullptr;
    ChatFileDrop *m_drop = nullptr;
    Label *m_dropProgress = nullptr;
    QWidget *m_chatBody = nullptr;
    QWidget *m_leftView = nullptr;
    QPointer<Navigator> m_followedNavigator;
    // The session the screen was opened in; the focus belongs to it alone.
    std::shared_ptr<Api> m_openedApi;
    quint64 m_openedGeneration = 0;
};

} // namespace dravik
