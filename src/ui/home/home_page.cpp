/*
 * Runs the home screen: it holds the tabs, navigation, search text and selected conversation, and
 * starts the chats, calls and dialogs that the tabs ask for. State changes are gathered by
 * scheduleUpdate() into one updateNow(), which pushes the state and these fields into the child
 * widgets. updateLayout() decides which panes show, and runs before updateNow() whenever the tab
 * or the width class changes. User actions run as coroutines that mostly end in openChat() or
 * push(). In the wide layout a chat sits beside the list; in the narrow one it is a page on the
 * navigator.
 */
#include "ui/home/home_page.h"

#include "base/clock.h"
#include "base/errors.h"
#include "core/api/api.h"
#include "core/shell/window_close.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "core/state/directory.h"
#include "core/state/session_guard.h"
#include "core/sync/event_sync.h"
#include "ui/admin/create_organization_member.h"
#include "ui/admin/human_invitation_page.h"
#include "ui/admin/organization_management_page.h"
#include "ui/admin/organizations_page.h"
#include "ui/agents/agent_invitation_page.h"
#include "ui/calls/call_page.h"
#include "ui/chat/chat_page.h"
#include "ui/common/person_avatar.h"
#include "ui/files/files_page.h"
#include "ui/forum/forum_page.h"
#include "ui/home/contact_list.h"
#include "ui/home/conversation_list.h"
#include "ui/home/group_members_dialog.h"
#include "ui/home/hidden_conversations_page.h"
#include "ui/home/home_header.h"
#include "ui/home/organization_shortcuts.h"
#include "ui/kit/banner.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/navigator.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"
#include "ui/profile/profile_tab.h"
#include "ui/profile/work_tab.h"
#include "ui/update/home_updates.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace dravik {

namespace {

struct TabEntry {
    const char *label;
    const char *icon;
};

// The order is shared with the pages added to m_tabs and with the tab constants below: position 1
// must be the contacts in all three places. A tab that is moved or added has to change everywhere
// together.
constexpr std::array<TabEntry, HomePage::kTabCount> kTabs{{
    {"消息", "chat"},
    {"通讯录", "card-account-details"},
    {"文件", "folder"},
    {"论坛", "forum"},
    {"工作", "briefcase"},
    {"我", "account"},
}};

constexpr int kConversationsTab = 0;
constexpr int kContactsTab = 1;
constexpr int kProfileTab = 5;
constexpr int kRailAvatarSize = 40;
constexpr auto kSyncWarning = "连接恢复中，消息会自动补齐";

bool isRingingFor(const CallRecord &call, const QString &userId)
{
    return call.isRinging() && call.calleeId() == userId;
}

// A call without an expiry time counts as expired, so it is never opened.
bool hasExpired(const CallRecord &call)
{
    const auto expires = call.expiresAt();
    return !expires || *expires < now();
}

QWidget *divider(Qt::Orientation orientation)
{
    return new Divider(orientation);
}

} // namespace

// A free function, so that it runs on after the home screen is gone: the root replaces it while the switch runs.
Task<> switchFromHome(QPointer<HomePage> home, QPointer<QWidget> context, AppState *state, QString organizationId)
{
    std::exception_ptr failure;
    try {
        co_await state->switchOrganization(organizationId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The screen that started the switch may be gone by now. Both pointers then read as null,
        // and the error or the reset is skipped.
        if (context)
            showError(*context, failure);
        co_return;
    }
    if (home)
        home->afterSwitch();
}

HomePage::HomePage(AppState &state, WindowCloseController *windowClose, QWidget *parent)
    : Page({}, parent)
    , m_state(state)
    , m_windowClose(windowClose)
    , m_rail(new NavigationBar(NavigationBar::Placement::Rail))
    , m_railDivider(divider(Qt::Vertical))
    , m_header(new HomeHeader(
          new OrganizationShortcuts([this](const OrganizationRecord &organization) { quickSwitch(organization); },
                                    [this] { push(new OrganizationsPage(m_state)); })))
    , m_syncBanner(new Banner(Banner::Kind::Info))
    , m_tabs(new QStackedWidget)
    , m_conversations(new ConversationList(state, [this] { return refresh(); }))
    , m_contacts(new ContactList(state, [this] { return refresh(); }))
    , m_listDivider(divider(Qt::Vertical))
    , m_chatPane(new QWidget)
    , m_chatPlaceholder(new EmptyState(Icon("forum", Icon::Shape::Outlined), "选择一个会话",
                                       "在单聊右上角可与同一员工新建会话，分开处理不同事务"))
    , m_bottomBar(new NavigationBar(NavigationBar::Placement::Bottom))
    , m_listPane(new QWidget)
{
    setObjectName("home-page");
    m_rail->setObjectName("home-rail");
    m_bottomBar->setObjectName("home-bottom-bar");
    m_syncBanner->setObjectName("home-sync-banner");
    m_syncBanner->setText(kSyncWarning);
    m_chatPane->setObjectName("home-chat-pane");
    m_chatPlaceholder->setObjectName("home-chat-placeholder");
    m_listPane->setObjectName("home-list-pane");
    // The lists stand on white, beside the chat's calmer background.
    QPalette surface = m_listPane->palette();
    surface.setColor(QPalette::Window, theme::kSurface);
    m_listPane->setPalette(surface);
    m_listPane->setAutoFillBackground(true);

    const std::optional<MemberRecord> user = state.user();
    m_rail->setHeader(new PersonAvatar(state, user, {.size = kRailAvatarSize}));
    for (const TabEntry &tab : kTabs) {
        m_rail->addItem(tab.icon, tab.label);
        m_bottomBar->addItem(tab.icon, tab.label);
    }
    // Both bars lead to the same slot; updateNavigation() keeps their current tab and badge equal,
    // so either can take over when the width changes.
    for (NavigationBar *bar : {m_rail, m_bottomBar})
        connect(bar, &NavigationBar::chosen, this, &HomePage::selectTab);

    // The order of these calls gives the pages their indices, which must match kTabs.
    m_tabs->addWidget(m_conversations);
    m_tabs->addWidget(m_contacts);
    m_tabs->addWidget(new FilesPage(m_state, {.title = "组织文件", .embedded = true}));
    m_tabs->addWidget(new ForumPage(m_state));
    m_tabs->addWidget(new WorkTab(m_state, [this] { return refresh(); }));
    auto *profile = new ProfileTab(m_state, m_windowClose, [this](CallRecord call) { return openCall(call); });
    m_tabs->addWidget(profile);
    m_updates = new HomeUpdates(m_state, *this, *profile);

    auto *listColumn = new QVBoxLayout(m_listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    listColumn->addWidget(m_header);
    listColumn->addWidget(m_syncBanner);
    listColumn->addSpacing(theme::kGap);
    listColumn->addWidget(m_tabs, 1);

    auto *chatColumn = new QVBoxLayout(m_chatPane);
    chatColumn->setContentsMargins(0, 0, 0, 0);
    chatColumn->addWidget(m_chatPlaceholder);

    m_panes = new QHBoxLayout;
    m_panes->setContentsMargins(0, 0, 0, 0);
    m_panes->setSpacing(0);
    m_panes->addWidget(m_rail);
    m_panes->addWidget(m_railDivider);
    m_panes->addWidget(m_listPane);
    m_panes->addWidget(m_listDivider);
    // The chat pane has the stretch, so it takes the width left over by the fixed list pane.
    m_panes->addWidget(m_chatPane, 1);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_panes, 1);
    column->addWidget(m_bottomBar);
    setBody(body);

    // openChat() takes the record by value, so the coroutine keeps its own copy once the signal's
    // reference is gone.
    connect(m_conversations, &ConversationList::opened, this,
            [this](const ConversationRecord &conversation) { openChat(conversation); });
    connect(m_conversations, &ConversationList::searchEdited, this, &HomePage::setSearch);
    connect(m_contacts, &ContactList::searchEdited, this, &HomePage::setSearch);
    connect(m_contacts, &ContactList::departmentChosen, this, [this](const std::optional<QString> &filter) {
        m_departmentFilter = filter;
        updateNow();
    });
    // Two ways to talk to a member: direct() asks for a direct conversation straight away, while
    // newSession() first asks for a name.
    m_contacts->setActions([this](const MemberRecord &member) { direct(member); },
                           [this](const MemberRecord &member) { newSession(member); });

    connect(&m_header->manage(), &QAbstractButton::clicked, this,
            [this] { push(new OrganizationManagementPage(m_state)); });
    connect(&m_header->addMember(), &QAbstractButton::clicked, this, [this] { addMember(); });
    connect(&m_header->listOptions(), &QAbstractButton::clicked, this, [this] { listOptions(); });
    connect(&m_header->newGroup(), &QAbstractButton::clicked, this, [this] { group(); });
    connect(&m_header->refresh(), &QAbstractButton::clicked, this, [this] { refresh(); });

    loadShortcuts();
    // Remembers the session this screen was built for. openNotification() compares against it, so
    // that a notification isn't opened here once the api or the session generation has changed.
    m_notificationApi = state.api();
    m_notificationGeneration = state.sessionGeneration();
    connect(&state.callTracker(), &CallTracker::notificationOpened, this,
            [this](const ConversationRecord &conversation) { openNotification(conversation); });
    connect(&state.callTracker(), &CallTracker::callEvent, this, &HomePage::onCallEvent);
    connect(&state, &AppState::changed, this, &HomePage::scheduleUpdate);

    // The layout comes first, then the contents. Until a resize reaches kWideWidth, both use the
    // initial value of m_wideLayout.
    updateLayout();
    updateNow();
}

HomePage::~HomePage() = default;

// Every notification within one turn of the loop causes one update.
void HomePage::scheduleUpdate()
{
    // exchange() returns the old flag: the first notification sees false and queues the update,
    // later ones see true and return.
    if (std::exchange(m_updateScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &HomePage::updateNow, Qt::QueuedConnection);
}

void HomePage::updateNow()
{
    // Cleared before the work, so a change signalled during this update queues another one instead
    // of being lost.
    m_updateScheduled = false;
    // An index outside the tabs is brought to the nearest end, for example 7 to 5, so that at()
    // can't throw below.
    m_tabs->setCurrentIndex(std::clamp(m_tabIndex, 0, kTabCount - 1));
    m_header->update(m_state, kTabs.at(std::clamp(m_tabIndex, 0, kTabCount - 1)).label, m_tabIndex);
    const auto &organization = m_state.organization();
    m_header->shortcuts().update(m_state.organizationShortcuts(), organization ? organization->id() : QString(),
                                 m_state.switchingOrganization());
    m_syncBanner->setVisible(!m_state.syncConnected());
    const QString selectedId = m_selectedConversation ? m_selectedConversation->id() : QString();
    // Only the list that shows is read again: with thousands of rows each costs a little. The other one is read
    // when its tab is chosen.
    if (m_tabIndex == kConversationsTab)
        m_conversations->update(m_searchQuery, selectedId, m_wideLayout);
    else if (m_tabIndex == kContactsTab)
        m_contacts->update(m_searchQuery, m_departmentFilter);
    updateNavigation();
    updateChatPane();
}

void HomePage::updateNavigation()
{
    const qint64 unread = m_state.totalUnread();
    // The badge takes an int, so the 64-bit total is capped: 3000000000 becomes 2147483647. The
    // accessible text is made from the uncapped number.
    const int count = static_cast<int>(std::min<qint64>(unread, std::numeric_limits<int>::max()));
    const QString announced = unread > 0 ? QString::number(unread) + " 条未读消息" : QString();
    for (NavigationBar *bar : {m_rail, m_bottomBar}) {
        bar->setCurrent(m_tabIndex >= 0 && m_tabIndex < kTabCount ? m_tabIndex : kProfileTab);
        bar->setBadge(kConversationsTab, count);
        bar->setAccessibleText(kConversationsTab, announced);
    }
}

void HomePage::updateLayout()
{
    // The chat pane belongs to the conversations tab; other tabs get the full width even in the
    // wide layout.
    const bool chatShown = m_wideLayout && m_tabIndex == kConversationsTab;
    // A focused widget that is hidden hands the focus on as a Tab press would, which draws a focus ring nobody
    // asked for. The tabs take it first, quietly, in their other place.
    NavigationBar *shownBar = m_wideLayout ? m_rail : m_bottomBar;
    NavigationBar *hiddenBar = m_wideLayout ? m_bottomBar : m_rail;
    const QWidget *focused = QApplication::focusWidget();
    // The focus is about to be lost if it lies in the bar that goes away or in a chat pane that
    // won't be shown.
    if (focused && (hiddenBar->isAncestorOf(focused) || (!chatShown && m_chatPane->isAncestorOf(focused)))) {
        // A hidden widget can't take the focus straight away, so the bar is shown before its item
        // gets it.
        shownBar->show();
        if (QAbstractButton *item = shownBar->item(shownBar->current()))
            item->setFocus(Qt::OtherFocusReason);
    }
    m_rail->setVisible(m_wideLayout);
    m_railDivider->setVisible(m_wideLayout);
    m_bottomBar->setVisible(!m_wideLayout);
    m_listDivider->setVisible(chatShown);
    m_chatPane->setVisible(chatShown);
    if (chatShown) {
        m_listPane->setFixedWidth(kListPaneWidth);
    } else {
        // setFixedWidth() sets both the minimum and the maximum, so both have to be undone for the
        // pane to grow again.
        m_listPane->setMinimumWidth(0);
        m_listPane->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_panes->setStretchFactor(m_listPane, chatShown ? 0 : 1);
}

// Brings the chat beside the list in line with the selection: it keeps the page when the
// conversation is the same, replaces it when it differs, and falls back to the placeholder when
// there's nothing to show.
void HomePage::updateChatPane()
{
    std::optional<ConversationRecord> current;
    if (m_wideLayout && m_selectedConversation) {
        const QString id = m_selectedConversation->id();
        // A selected conversation that has since been deleted or hidden isn't shown, though
        // m_selectedConversation keeps it.
        if (!id.isEmpty() && !m_state.isConversationDeleted(id) && !m_state.isConversationHidden(id)) {
            // The stored record may be older than the state, so the state's record with the same
            // id is preferred. The stored one serves while the state doesn't list the
            // conversation.
            current = m_selectedConversation;
            for (const ConversationRecord &conversation : m_state.conversations()) {
                if (conversation.id() == id) {
                    current = conversation;
                    break;
                }
            }
        }
    }
    if (!current) {
        // exchange() clears the member before the page is destroyed, so m_chat doesn't point to a
        // dead page.
        delete std::exchange(m_chat, nullptr);
        m_chatPlaceholder->show();
        return;
    }
    // Reusing the page matters because this runs on each update; building a new one would throw
    // away the open chat whenever anything changes.
    if (m_chat && m_chat->conversation().id() == current->id()) {
        m_chat->setConversation(*current);
        return;
    }
    delete m_chat;
    m_chat =
        new ChatPage(m_state, *current, [this](const ConversationRecord &conversation) { openChat(conversation); });
    m_chatPlaceholder->hide();
    m_chatPane->layout()->addWidget(m_chat);
}

void HomePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const bool wide = width() >= kWideWidth;
    // Only crossing kWideWidth matters. Other resizes end here, so dragging the window's edge
    // doesn't read the lists again for each step.
    if (wide == m_wideLayout)
        return;
    m_wideLayout = wide;
    updateLayout();
    updateNow();
}

void HomePage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Showing the screen again, after another page covered it for instance, doesn't repeat the
    // start-up work.
    if (std::exchange(m_shown, true))
        return;
    // Queued so that showing the window isn't held up by what follows; it runs when control is
    // back in the event loop.
    QMetaObject::invokeMethod(this, &HomePage::afterFirstFrame, Qt::QueuedConnection);
}

// The index is set before the calls below, because the layout and the update both read it.
void HomePage::selectTab(int index)
{
    m_tabIndex = index;
    if (index == kProfileTab)
        m_updates->refresh();
    clearSearch();
    updateLayout();
    updateNow();
}

void HomePage::clearSearch()
{
    // One query serves both lists, so both fields are emptied with it; otherwise a field could
    // show text that no longer filters.
    m_searchQuery.clear();
    m_conversations->search().setText({});
    m_contacts->search().setText({});
}

void HomePage::setSearch(const QString &text)
{
    // Lowered once here, since the conversation list compares it with lowered titles.
    m_searchQuery = text.toLower();
    updateNow();
}

// Selects the conversation in the wide layout and pushes a chat page in the narrow one. Callers
// needn't know which applies.
Task<> HomePage::openChat(ConversationRecord conversation)
{
    if (m_wideLayout) {
        m_tabIndex = kConversationsTab;
        // Without this, a search still in force could filter the opened conversation out of the
        // list beside it.
        clearSearch();
        m_selectedConversation = conversation;
        updateLayout();
        updateNow();
        co_return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    co_await settled(navigator->push(new ChatPage(m_state, conversation)));
    // Runs once the push has settled, so the list catches up with what happened in the chat.
    co_await refresh();
}

// Reached from the tracker's signal and from afterFirstFrame(), for a notification that was
// already pending when the screen appeared.
Task<> HomePage::openNotification(ConversationRecord conversation)
{
    if (m_state.api() != m_notificationApi.lock() || m_state.sessionGeneration() != m_notificationGeneration)
        co_return;
    const QString id = conversation.id();
    if (m_state.isConversationDeleted(id) || m_state.isConversationHidden(id))
        co_return;
    // Asked last, so a notification that fails the checks above isn't taken from the tracker. When
    // the tracker doesn't hand it over, nothing opens.
    if (!m_state.callTracker().takeNotificationConversation(id))
        co_return;
    Navigator *navigator = Navigator::of(this);
    // With another page on top, selecting the chat in this screen would change something the user
    // can't see, so the chat is pushed above that page even in the wide layout.
    if (navigator && navigator->topPage() != ownPage(*navigator)) {
        co_await settled(navigator->push(new ChatPage(m_state, conversation)));
        co_return;
    }
    co_await openChat(conversation);
}

Task<> HomePage::openCall(CallRecord call)
{
    const QString id = call.id();
    // One call at a time: while m_openCallId is set, further calls are dropped here, as are calls
    // the tracker knows to have ended.
    if (!m_openCallId.isEmpty() || m_state.callTracker().isCallTerminal(id))
        co_return;
    const QString conversationId = call.conversationId();
    if (m_state.isConversationDeleted(conversationId) || m_state.isConversationHidden(conversationId))
        co_return;
    if (hasExpired(call))
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The state's incoming call is cleared only when it is this very call; a different one stays.
    if (m_state.incomingCall() && m_state.incomingCall()->id() == id)
        m_state.setIncomingCall(std::nullopt);
    // Set before the wait, so that an event for the same call arriving meanwhile doesn't open it a
    // second time. It's cleared when the call page's task has finished.
    m_openCallId = id;
    co_await CallPage::open(*navigator, m_state, call);
    m_openCallId.clear();
}

// The navigator's page that shows this screen: itself, or the root page whose body it is.
const Entry *HomePage::ownPage(const Navigator &navigator) const
{
    const QList<Entry *> entries = navigator.entries();
    // Climbs from this widget through its parents and returns the first that is among the
    // navigator's entries, or null if none is. The comparison is by address.
    for (const QWidget *widget = this; widget; widget = widget->parentWidget()) {
        for (const Entry *entry : entries) {
            if (entry == widget)
                return entry;
        }
    }
    return nullptr;
}

void HomePage::onCallEvent(const CallRecord &call)
{
    // Passes on calls that ring for this user and aren't open already; openCall() makes the
    // remaining checks.
    if (isRingingFor(call, m_state.userId()) && call.id() != m_openCallId)
        openCall(call);
}

void HomePage::afterFirstFrame()
{
    m_updates->afterFirstFrame();
    if (const auto pending = m_state.callTracker().pendingNotificationConversation())
        openNotification(*pending);
    // The state's incoming call goes first and so wins over the list. It may appear in both, which
    // does no harm because the loop stops at the first match.
    QList<CallRecord> candidates;
    if (m_state.incomingCall())
        candidates.append(*m_state.incomingCall());
    candidates.append(m_state.calls());
    for (const CallRecord &call : std::as_const(candidates)) {
        if (isRingingFor(call, m_state.userId()) && !hasExpired(call)) {
            // At most one call is opened here. Expired ones are passed over in the condition, so
            // an old ringing record can't keep a live call from being found.
            openCall(call);
            return;
        }
    }
}

// The three steps run in order, and the first that throws ends the refresh with an error message,
// so the later ones are skipped. It serves the header's button, the lists' refresh callbacks and
// the narrow layout's return from a chat.
Task<> HomePage::refresh()
{
    try {
        co_await m_state.refresh();
        // There may be no sync object; catching up is then left out and the shortcuts are still
        // loaded.
        if (const auto sync = m_state.sync())
            co_await sync->catchUp();
        co_await m_state.directory().loadOrganizationShortcuts();
    } catch (const std::exception &error) {
        showError(*this, error);
    }
}

Task<> HomePage::loadShortcuts()
{
    co_await settled(m_state.directory().loadOrganizationShortcuts());
}

void HomePage::quickSwitch(const OrganizationRecord &organization)
{
    // Passes guarded pointers and a copy of the id, because the reference and this screen may both
    // be gone before the switch ends.
    switchFromHome(this, Navigator::of(this), &m_state, organization.id());
}

void HomePage::afterSwitch()
{
    // The selection comes from the organization just left. With it reset, updateNow() removes the
    // chat and shows the placeholder.
    m_selectedConversation.reset();
    m_tabIndex = kConversationsTab;
    clearSearch();
    updateLayout();
    updateNow();
}

Task<> HomePage::direct(MemberRecord member)
{
    co_await createConversation(
        {{"kind", "direct"}, {"title", member.displayName()}, {"member_ids", QStringList{member.id()}}});
}

Task<> HomePage::newSession(MemberRecord member)
{
    const auto name = co_await askText(*this, "与 " + member.displayName() + " 新建会话",
                                       {.hint = "会话名称，例如：合同审核（可留空）"});
    // Only cancelling stops here. An empty name goes through, as the hint says it may be left
    // blank; group() below requires one.
    if (!name)
        co_return;
    try {
        const ConversationRecord created = co_await m_state.conversationOperations().startSession(member.id(), *name);
        co_await openChat(created);
    } catch (const std::exception &error) {
        showError(*this, error);
    }
}

// Two steps, members then name. Leaving either one ends the task before anything is sent to the
// service.
Task<> HomePage::group()
{
    const auto members = co_await chooseGroupMembers(*this, &m_state);
    if (!members)
        co_return;
    const auto name = co_await askText(*this, "群聊名称", {.hint = "输入群聊名称"});
    if (!name || name->isEmpty())
        co_return;
    co_await createConversation({{"kind", "group"}, {"title", *name}, {"member_ids", *members}});
}

Task<> HomePage::createConversation(OrderedJson body)
{
    // Declared outside the try block so that the block covers just the request. Errors from
    // opening the conversation are dealt with in openCreated().
    std::optional<ConversationRecord> created;
    try {
        const auto api = requireClient(m_state.api());
        created = ConversationRecord(co_await api->request("POST", ApiPath("conversations"), body));
    } catch (const std::exception &error) {
        showError(*this, error);
        co_return;
    }
    co_await openCreated(*created);
}

// Once the service has made the conversation it opens, even when the refresh fails: otherwise a second try
// would make a second one.
Task<> HomePage::openCreated(ConversationRecord created)
{
    // The failure is kept and shown after the catch block, and the function then goes on to
    // openChat() in either case.
    std::exception_ptr failure;
    try {
        co_await m_state.refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        showError(*this, failure);
    co_await openChat(created);
}

// Takes over a newly made page. Without a navigator nobody else would own it, so it is deleted
// here.
Task<> HomePage::push(Entry *page)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        delete page;
        co_return;
    }
    co_await settled(navigator->push(page));
}

Task<> HomePage::addMember()
{
    const auto chosen =
        co_await openMenuBelow(m_header->addMember(), {
                                                          {.value = "human-invite", .text = "邀请真人同事"},
                                                          {.value = "invite", .text = "邀请数字员工接入"},
                                                          {.value = "manual", .text = "添加真人同事"},
                                                      });
    // Dismissing the menu gives none of these values, so nothing happens.
    if (chosen == "human-invite")
        co_await push(new HumanInvitationPage(m_state));
    else if (chosen == "invite")
        co_await push(new AgentInvitationPage(m_state));
    else if (chosen == "manual")
        co_await createOrganizationMember(*this, &m_state);
}

Task<> HomePage::listOptions()
{
    const auto hidden = m_state.conversationOperations().hiddenConversationIds().size();
    // The count is added only when something is hidden: three conversations put （3） after the
    // text, none leaves it bare. The entry is offered in both cases.
    const QString text = hidden > 0 ? "已隐藏的会话（" + QString::number(hidden) + "）" : QString("已隐藏的会话");
    const auto chosen = co_await openMenuBelow(m_header->listOptions(), {{.value = "hidden", .text = text}});
    if (chosen == "hidden")
        co_await push(new HiddenConversationsPage(m_state));
}

} // namespace dravik
