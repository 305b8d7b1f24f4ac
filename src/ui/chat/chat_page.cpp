/*
 * Builds the conversation screen and keeps its parts in step. The message window reports to
 * showWindow(), which refreshes the status lines, the app bar, the history panel and the drop
 * target, then gives the list either all rows or just the changed ones. In the other direction,
 * sending, dropped files and voice clips go through the attachment sender, and gestures on rows
 * reach the message options and the merge selection. shown() is the common test behind the
 * notification focus, refreshes and voice playback. The order in the constructor matters, because
 * later parts take references to earlier ones.
 */
#include "ui/chat/chat_page.h"

#include "base/json.h"
#include "core/chat/content_plan.h"
#include "core/chat/media_access.h"
#include "core/state/app_state.h"
#include "core/state/conversation_operations.h"
#include "core/state/outbox.h"
#include "core/voice/voice_playback_controller.h"
#include "platform/lifecycle.h"
#include "ui/agents/conversation_strips.h"
#include "ui/agents/secure_input_auto_prompt.h"
#include "ui/chat/attachment_sender.h"
#include "ui/chat/chat_file_drop.h"
#include "ui/chat/composer.h"
#include "ui/chat/history_navigator.h"
#include "ui/chat/history_panel.h"
#include "ui/chat/media_message_preview.h"
#include "ui/chat/media_viewer.h"
#include "ui/chat/merge_selection.h"
#include "ui/chat/merge_toolbar.h"
#include "ui/chat/message_actions.h"
#include "ui/chat/message_list.h"
#include "ui/chat/message_options.h"
#include "ui/chat/message_rows.h"
#include "ui/chat/message_window.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/gestures.h"
#include "ui/kit/icon.h"
#include "ui/kit/label.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/progress.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"
#include "ui/voice/chat_voice.h"
#include "ui/voice/hold_to_talk_button.h"
#include "ui/voice/voice_file.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace dravik {

namespace {

// The history navigator floats this far inside the list's top, right and bottom edges.
constexpr int kPanelInset = 8;

} // namespace

// The base class is initialised first, so the title is read before the record is moved into
// m_conversation. The body has to use m_conversation, since the parameter no longer holds the
// record.
ChatPage::ChatPage(AppState &state, ConversationRecord conversation, OpenConversation openConversation, QWidget *parent)
    : Page(state.conversationOperations().conversationTitle(conversation), parent)
    , m_state(state)
    , m_conversation(std::move(conversation))
    , m_openConversation(std::move(openConversation))
{
    setObjectName("chat-page");
    m_window = new MessageWindow(m_state, m_conversation.id(), this);
    m_window->setShown([this] { return shown(); });
    m_voicePlayback =
        new VoicePlaybackController(m_state.platform(), [this](const QString &text) { showError(*this, text); }, this);
    // showRows() dereferences m_rows, which mountMessageActions() creates further down, so this
    // signal must not come before that.
    connect(m_voicePlayback, &VoicePlaybackController::changed, this, &ChatPage::showRows);

    buildAppBar();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_progress = new ProgressBar(body);
    m_progress->setObjectName("chat-progress");
    m_progress->setIndeterminate(true);
    column->addWidget(m_progress);

    m_loadError = new Banner(Banner::Kind::Error, body);
    m_loadError->setObjectName("chat-load-error");
    m_loadError->setAction("重试");
    m_loadError->hide();
    connect(m_loadError, &Banner::actionPressed, this, [this] { m_window->load(); });
    column->addWidget(m_loadError);

    m_pausedLine = new Label(kPausedText, theme::TextStyle::Caption, body);
    m_pausedLine->setObjectName("chat-automation-paused");
    m_pausedLine->setColor(theme::kWarning);
    m_pausedLine->setContentsMargins(theme::kGapLarge, theme::kGapSmall, theme::kGapLarge, theme::kGapSmall);
    m_pausedLine->hide();
    column->addWidget(m_pausedLine);

    m_earlier = new Button("加载更多", Button::Kind::Text, body);
    m_earlier->setObjectName("load-earlier-messages");
    m_earlier->hide();
    connect(m_earlier, &Button::clicked, this, [this] { loadEarlier(); });
    column->addWidget(m_earlier, 0, Qt::AlignHCenter);

    m_list = new MessageList(m_state, m_conversation.id(), body);
    connect(m_list, &MessageList::followingChanged, m_window, &MessageWindow::setFollowingNewest);
    connect(m_list, &MessageList::retryPressed, this, [this](const QString &id) { retry(id); });
    column->addWidget(m_list, 1);
    new PullToRefresh(*m_list, [this] { return m_window->load(); });

    // A child of the list outside any layout, so it floats over the rows; eventFilter() gives it
    // the list's size.
    m_empty = new EmptyState(Icon("chat-outline"), "开始一次对话", "消息会安全保存在组织服务中", m_list);
    m_empty->setObjectName("chat-empty");
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->hide();

    m_navigator = new HistoryNavigator(m_state, this);
    m_panel = new HistoryPanel(*m_navigator,
                               {.jump = [this](const MessageRecord &message) { jumpToHistory(message); },
                                .loadEarlier = [this] { loadEarlier(); },
                                .toLatest = [this] { toBottom(); }},
                               m_list);
    m_list->installEventFilter(this);
    connect(m_list, &MessageList::scrolled, this, [this] {
        // Row i is message i only up to the end of the window's messages; outbox rows follow them.
        // With 20 messages and 2 outbox rows, a first visible row of 21 has no sequence number,
        // and the navigator keeps its position.
        const int index = m_list->firstVisibleRow();
        if (index >= 0 && index < m_window->messages().size())
            m_navigator->setPosition(m_window->messages()[index].seq());
    });

    m_dropProgress = new Label({}, theme::TextStyle::Caption, body);
    m_dropProgress->setObjectName("chat-drop-progress");
    m_dropProgress->setColor(theme::kSecondaryText);
    m_dropProgress->setContentsMargins(theme::kGapLarge, theme::kGapSmall, theme::kGapLarge, theme::kGapSmall);
    m_dropProgress->hide();
    // Just under the progress bar, above the load error and the list.
    column->insertWidget(column->indexOf(m_progress) + 1, m_dropProgress);

    m_activity = new AgentActivityPanel(m_state, m_conversation.id(), body);
    column->addWidget(m_activity);
    m_composer = new Composer(m_state, m_conversation, body);
    m_composer->setSecurePrompt(new SecureInputAutoPrompt(m_state, m_conversation.id(), *m_window));
    m_capabilities = new AttachmentCapabilities(m_state, m_conversation.id(), m_window->members());
    m_composer->setCapabilitiesStrip(m_capabilities);
    connect(m_composer, &Composer::sendRequested, this, [this] { send(); });
    column->addWidget(m_composer);
    // Called after the composer is in the column, because it appends the merge toolbar there and
    // the toolbar must come below the list. It also creates m_merge, which the drop wiring further
    // down connects to.
    mountMessageActions(body);
    m_attachments =
        new AttachmentSender(m_state, m_conversation, *this, *m_composer, *m_window, [this] { toBottom(); });
    m_attachments->setCapabilitiesStrip(
        [this] { return new AttachmentCapabilities(m_state, m_conversation.id(), m_window->members()); });
    connect(m_composer, &Composer::pasteRequested, m_attachments, &AttachmentSender::pasteFromClipboard);
    m_voice = new ChatVoice(
        m_state, *m_composer, *this, *m_voicePlayback,
        [this](VoiceClip clip) { return m_attachments->sendVoice(std::move(clip)); }, this);
    // No files are taken while a voice recording runs.
    connect(&m_voice->capture(), &VoiceCaptureController::changed, m_attachments,
            [this] { m_attachments->setVoiceCapturing(m_voice->capture().phase() != VoiceCapturePhase::Idle); });
    connect(m_composer, &Composer::attachRequested, m_attachments, [this](const QString &kind) {
        m_attachments->pickAndSend(kind.isEmpty() ? std::nullopt : std::optional(kind));
    });
    // An absent progress text hides the line, an existing one shows it, so the line takes no room
    // when nothing is being dropped.
    connect(m_attachments, &AttachmentSender::changed, this, [this] {
        m_dropProgress->setText(m_attachments->dropProgress().value_or(QString()));
        m_dropProgress->setVisible(m_attachments->dropProgress().has_value());
        updateStatusLines();
    });
    // The drop target takes the whole body as its child, so its panel covers everything below the
    // app bar, and hiding the target hides the entire chat.
    m_drop = new ChatFileDrop(body, [this](const QStringList &paths) { m_attachments->sendDroppedFiles(paths); });
    m_drop->setEnabledCheck([this] { return m_attachments->canReceiveFiles(); });
    // Selecting messages to merge keeps files out; the drop question shows what the agents here can take.
    connect(m_merge, &MergeSelection::changed, m_attachments,
            [this] { m_attachments->setMergeSelecting(m_merge->selecting()); });
    m_attachments->setCapabilitiesStrip(
        [this] { return new AttachmentCapabilities(m_state, m_conversation.id(), m_window->members()); });

    // Holds the chat and the notice for a deleted conversation in one layout. leave() swaps them,
    // so just one of the two is visible at a time.
    auto *page = new QWidget;
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_drop);
    m_chatBody = m_drop;
    // The app bar says that the conversation is hidden; the page says what that means.
    auto *left = new Label("此会话及聊天记录已删除", theme::TextStyle::Body, page);
    left->setColor(theme::kSecondaryText);
    left->setAlignment(Qt::AlignCenter);
    m_leftView = left;
    m_leftView->setObjectName("chat-left");
    m_leftView->hide();
    stack->addWidget(m_leftView);
    setBody(page);

    // Connected once every widget exists, because showWindow() touches nearly all of them, and
    // before start(), so that no change it reports is missed.
    connect(m_window, &MessageWindow::changed, this, &ChatPage::showWindow);
    connect(&m_state, &AppState::changed, this, &ChatPage::updateAppBar);
    connect(m_window, &MessageWindow::left, this, &ChatPage::leave);
    // Remembers the session the page belongs to; syncNotificationFocus() compares both values with
    // the current ones.
    m_openedApi = m_state.api();
    m_openedGeneration = m_state.sessionGeneration();
    if (m_state.platform().lifecycle) {
        // Leaving the foreground ends voice activity at once. Coming back re-reads the window,
        // since refreshes that depend on shown() were held back in the meantime.
        connect(m_state.platform().lifecycle.get(), &Lifecycle::changed, this, [this](Lifecycle::State now) {
            syncNotificationFocus();
            if (now != Lifecycle::State::Resumed) {
                stopMedia();
                return;
            }
            m_window->localRefresh();
            m_window->checkReplies();
        });
    }
    m_window->start();
    updateAppBar();
    updateStatusLines();
}

ChatPage::~ChatPage()
{
    // The page passes itself as the key, the same one syncNotificationFocus() uses, so it
    // withdraws its own claim when it goes.
    m_state.conversationOperations().clearActiveConversation(this);
}

// The new record must have the same id: the window, the list, the message actions and the merge
// selection keep the id they were built with and are not told of a change.
void ChatPage::setConversation(ConversationRecord conversation)
{
    m_conversation = std::move(conversation);
    m_composer->setConversation(m_conversation);
    m_activity->setConversation(m_conversation.id());
    m_capabilities->setConversation(m_conversation.id());
    updateAppBar();
}

// Three tests have to pass: the widget is visible, the application is resumed, and nothing lies
// above the page in its navigator. A platform without a lifecycle counts as resumed, and a page
// without a navigator as on top. When the chat is embedded, the top widget is an ancestor of the
// page and not the page itself.
bool ChatPage::shown() const
{
    if (!isVisible())
        return false;
    if (m_state.platform().lifecycle && m_state.platform().lifecycle->state() != Lifecycle::State::Resumed)
        return false;
    const Navigator *navigator = Navigator::of(this);
    const QWidget *top = navigator ? navigator->top() : nullptr;
    return !navigator || top == this || (top && top->isAncestorOf(this));
}

void ChatPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    Navigator *navigator = Navigator::of(this);
    // The page can be shown many times, and connecting at each show would run the handler several
    // times per change. The QPointer turns null when its navigator is destroyed, so a new one is
    // followed even if it gets the same address.
    if (navigator && navigator != m_followedNavigator) {
        m_followedNavigator = navigator;
        connect(navigator, &Navigator::changed, this, [this] {
            syncNotificationFocus();
            if (shown())
                m_window->localRefresh();
            // A page pushed over the chat stops voice recording and playback; a dialog or a menu does not.
            const QWidget *topPage = Navigator::of(this) ? Navigator::of(this)->topPage() : nullptr;
            if (topPage && topPage != this && !topPage->isAncestorOf(this))
                stopMedia();
        });
    }
    syncNotificationFocus();
    // Coming back on top re-reads the window, which also marks what shows as read.
    m_window->localRefresh();
}

bool ChatPage::eventFilter(QObject *watched, QEvent *event)
{
    // The empty state and the history panel float over the list, so they are placed again when it
    // resizes. The event is only observed, and the list still handles it.
    if (watched == m_list && event->type() == QEvent::Resize) {
        m_empty->setGeometry(m_list->rect());
        placePanel();
    }
    return Page::eventFilter(watched, event);
}

void ChatPage::placePanel()
{
    // Without messages the panel is hidden; showWindow() places it once there are some.
    if (m_window->messages().isEmpty())
        return;
    // For a list of 600 by 400 the area runs from 0 to 592 across and from 8 to 392 down; the left
    // edge gets no inset.
    m_panel->place(m_list->rect().adjusted(0, kPanelInset, -kPanelInset, -kPanelInset));
}

void ChatPage::jumpToHistory(const MessageRecord &message)
{
    // While earlier messages load, the list has been told to keep its position for the rows coming
    // in above, so a jump is dropped.
    if (m_window->loadingEarlier())
        return;
    m_list->scrollToRow(message.id());
    m_list->setHighlighted(message.id());
    // Set after scrolling, so the navigator points at the chosen message even when it lies too
    // near the end to reach the top of the list, where the scrolled handler would name an earlier
    // row.
    m_navigator->setPosition(message.seq());
}

void ChatPage::toBottom()
{
    m_list->setHighlighted({});
    m_list->scrollToEnd();
}

void ChatPage::keyPressEvent(QKeyEvent *event)
{
    // While the selection is being sent, Escape is swallowed without cancelling, so it neither
    // interrupts the sending nor reaches the page's own handling. Escape with a modifier goes to
    // the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_merge->selecting()) {
        if (!m_merge->sending())
            m_merge->cancel();
        return;
    }
    Page::keyPressEvent(event);
}

void ChatPage::hideEvent(QHideEvent *event)
{
    Page::hideEvent(event);
    // When a widget is hidden, Qt clears its visible flag before sending this event, so shown() is
    // already false and the claim is withdrawn.
    syncNotificationFocus();
}

// Works out the claim afresh at each call, so it can be run after any change of visibility,
// navigator or lifecycle. If the API object or the session generation is no longer the one noted
// at construction, the page gives up its claim even while visible, and cannot hold the focus in a
// later session.
void ChatPage::syncNotificationFocus()
{
    auto &operations = m_state.conversationOperations();
    const bool sameSession = m_state.api() == m_openedApi && m_state.sessionGeneration() == m_openedGeneration;
    if (sameSession && shown())
        operations.setActiveConversation(m_conversation.id(), this);
    else
        operations.clearActiveConversation(this);
}

void ChatPage::leave()
{
    m_composer->field().setText({});
    stopMedia();
    m_composer->clearPendingImages();
    // A page of its own closes itself; the chat pane of the home screen shows that the conversation has gone.
    Navigator *navigator = Navigator::of(this);
    // The page closes only if it is on top and not the navigator's first entry. A first entry, an
    // embedded chat or one without a navigator stays and shows the notice instead.
    if (navigator && navigator->top() == this && navigator->entries().first() != this) {
        // Queued so that the page is not popped while the window's signal is still being delivered
        // to it. With the page as context, the call is dropped if the page is destroyed first.
        QMetaObject::invokeMethod(this, [this] { Navigator::of(this)->pop(); }, Qt::QueuedConnection);
        return;
    }
    m_left = true;
    m_chatBody->hide();
    m_leftView->show();
    updateAppBar();
}

// Runs at each change the window reports, including the start and end of loading earlier messages.
// Everything except the rows is simply set again from the window's present state; the rows are the
// costly part and follow the recorded change.
void ChatPage::showWindow(bool windowChanged)
{
    updateStatusLines();
    updateAppBar();
    if (m_window->loadError()) {
        m_loadError->setText(*m_window->loadError());
        m_loadError->show();
    } else {
        m_loadError->hide();
    }
    m_earlier->setVisible(m_window->hasEarlier());
    m_earlier->setEnabled(!m_window->loadingEarlier());
    m_earlier->setLabel(m_window->loadingEarlier() ? "加载中…" : "加载更多");
    m_panel->setEarlier(m_window->hasEarlier(), m_window->loadingEarlier());
    m_panel->setVisible(!m_window->messages().isEmpty());
    placePanel();
    // The conversation's own members are the ones to mention, and the first other one names a direct drop target.
    m_composer->setMembers(m_window->members());
    m_capabilities->setMembers(m_window->members());
    m_drop->setTargetTitle(m_attachments->targetTitle());
    const auto change = m_window->takeChange();
    // Older rows go in above the ones shown, which showChange() does not cover, so all rows are
    // built anew while they load.
    if (change.whole || m_window->loadingEarlier())
        showRows();
    else
        showChange(change);
    // The navigator lists sent messages only: a row that joined or left the outbox leaves it as it is.
    const bool messagesMoved = change.whole || change.dropped > 0 || change.appendedFrom < m_window->messages().size();
    if ((windowChanged && messagesMoved) || m_window->loadingEarlier())
        m_navigator->setMessages(m_window->messages());
}

// Turns the window's change into one update of the list. The indexes refer to the window as it is
// now, so this must run before the window changes again.
void ChatPage::showChange(const MessageWindow::Change &change)
{
    QList<MessageRowData> replaced;
    for (const int index : change.replaced)
        replaced.append(m_rows->stored(m_window->messages()[index]));
    // With 50 messages and appendedFrom at 48, the rows of messages 48 and 49 are built, then the
    // outbox rows. With 50 and a changed outbox, only the outbox rows are built again.
    const bool grew = change.appendedFrom < m_window->messages().size() || change.outboxChanged;
    if (replaced.isEmpty() && change.dropped == 0 && !grew)
        return;
    // The outbox rows are few, and come again with whatever follows the messages kept.
    m_list->setTrailingRoom(m_rows->trailingRoom());
    m_list->changeRows(change.dropped, change.appendedFrom, std::move(replaced), m_rows->build(change.appendedFrom));
}

// Needs the window, the list and the voice playback to exist, and a body that already has its
// layout. The actions and the merge selection come first here because the row builder refers to
// both.
void ChatPage::mountMessageActions(QWidget *body)
{
    m_actions = new MessageActions(m_state, *this, m_conversation.id(),
                                   {.openMedia = [this](const MediaReference &reference) { openMedia(reference); },
                                    .reload = [this] { m_window->load(); },
                                    .stopMedia = [this] { stopMedia(); }});
    m_merge = new MergeSelection(m_state, *this, m_conversation.id());
    m_rows = std::make_unique<MessageRows>(MessageRows::Sources{
        .state = m_state,
        .window = *m_window,
        .selection = *m_merge,
        .actions = *m_actions,
        .mediaPreview = [this](const QString &kind, const MediaMessageBody &body) { return mediaPreview(kind, body); },
        .openMergedForward = [this](const MergedForwardRecord &record) { openMergedForward(record); },
        .voice = *m_voicePlayback,
        .toggleVoice = [this](const MessageRecord &message) { toggleVoice(message); }});
    m_options = new MessageOptions(
        m_state, *this, m_conversation.id(),
        {.selectedText = {},
         .startMultiSelection = [this](const MessageRecord &message) { m_merge->start(message); },
         .saveAs = [this](const MessageRecord &message) { m_actions->saveMessageAttachment(message); },
         .members = [this] { return m_window->members(); }});
    m_options->setSelectedTextSource([this] { return m_list->selectedText(); });
    connect(m_options, &MessageOptions::openChanged, m_list, &MessageList::setOptionsOpen);
    // Rows are known by id, and the message may have left the window by the time the signal comes;
    // then nothing opens. The position is passed on only if the request came from the pointer.
    connect(m_list, &MessageList::optionsRequested, this, [this](const QString &id, QPoint position, bool atPointer) {
        if (const auto message = shownMessage(id))
            m_options->open(*message, atPointer ? std::optional(position) : std::nullopt);
    });
    connect(m_list, &MessageList::selectionToggled, this, [this](const QString &id) {
        if (const auto message = shownMessage(id))
            m_merge->toggle(*message);
    });
    // The toolbar takes the composer's place while messages are being selected.
    m_mergeBar = new MergeToolbar(*m_merge, body);
    m_mergeBar->hide();
    body->layout()->addWidget(m_mergeBar);
    // Besides swapping toolbar and composer, a change of selection builds all rows anew, as the
    // row builder reads the selection.
    connect(m_merge, &MergeSelection::changed, this, [this] {
        m_composer->setVisible(!m_merge->selecting());
        m_mergeBar->setVisible(m_merge->selecting());
        updateAppBar();
        showRows();
    });
}

// Returns a copy, so the caller's record outlives a change of the window. An id not among the
// window's messages gives nullopt.
std::optional<MessageRecord> ChatPage::shownMessage(const QString &id) const
{
    for (const MessageRecord &message : m_window->messages()) {
        if (message.id() == id)
            return message;
    }
    return std::nullopt;
}

Task<> ChatPage::toggleVoice(MessageRecord message)
{
    // Each tap takes a new number before it waits. If two taps come quickly, the first holds 1 and
    // the second 2; when the first resumes it finds 2 and gives up, so only the later tap reaches
    // the player. A stopMedia() during the wait has the same effect.
    const quint64 generation = ++m_mediaGeneration;
    co_await m_voice->capture().cancel();
    // The wait may have let the page be covered or the conversation be deleted, so both are
    // checked again before anything plays.
    if (generation != m_mediaGeneration || !shown() || m_state.isConversationDeleted(m_conversation.id()))
        co_return;
    // The lambda holds its own copy of the message, since it can run after this call has moved on.
    co_await m_voicePlayback->toggle(message.id(), [this, message] {
        return voiceFilePath(m_state, m_conversation.id(), VoiceMessageBody(message.body().json()));
    });
}

void ChatPage::stopMedia()
{
    // Raised first, so a toggleVoice() still waiting for the recorder gives up instead of starting
    // playback after the stop.
    ++m_mediaGeneration;
    m_voice->button().cancelGesture();
    // Neither this task nor the player's is awaited, so callers go on before both have finished;
    // openMedia() awaits the player itself for that reason.
    m_voice->capture().cancel();
    m_voicePlayback->stop();
}

Task<> ChatPage::openMedia(MediaReference reference)
{
    // Made before the wait and asked after it, so the viewer does not open if access has lapsed
    // while the sound was stopping.
    const MediaAccess access(m_state, m_conversation.id());
    stopMedia();
    co_await m_voicePlayback->stop();
    if (!access.current())
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        co_await settled(navigator->push(new MediaViewer(m_state, m_conversation.id(), std::move(reference))));
}

// Replaces the whole list. It serves changes that can touch any row, such as playback and
// selection; ordinary window changes go through showChange().
void ChatPage::showRows()
{
    m_list->setTrailingRoom(m_rows->trailingRoom());
    m_list->setRows(m_rows->build());
}

Task<> ChatPage::send()
{
    return m_attachments->send();
}

QWidget *ChatPage::mediaPreview(const QString &kind, const MediaMessageBody &body)
{
    // A changed body builds a new thumbnail, so the reference it opens stays the one it shows.
    const MediaReference reference(kind, body);
    return new MediaMessagePreview(m_state, m_conversation.id(), reference,
                                   [this, reference] { openMedia(reference); });
}

Task<> ChatPage::loadEarlier()
{
    // The older rows go above the ones read now, which stay where they are.
    m_list->keepPosition();
    // The button and the history panel start this task without awaiting it, so a failure has to be
    // shown here.
    try {
        co_await m_window->loadEarlier();
    } catch (const std::exception &error) {
        showError(*this, error);
    }
}

// The id is taken by value: the signal's argument is a reference that may be gone once the
// coroutine is suspended.
Task<> ChatPage::retry(QString id)
{
    try {
        co_await m_state.outbox().retry(id);
    } catch (const std::exception &error) {
        showError(*this, error);
    }
}

} // namespace dravik
