// The screen of a signed-in user: six tabs, as a navigation rail with the conversation list beside an embedded chat
// in a wide window, or as a bottom bar with chats opened as pages of their own in a narrow one, switching live as
// the window is resized. It also opens the call screen of a call that rings for the user and the conversation of a
// tapped notification. Changes of the state update it in place: focus, typed text and scroll positions survive.
#pragma once

#include "base/json.h"
#include "base/task.h"
#include "core/records/call_record.h"
#include "core/records/conversation_record.h"
#include "core/records/member_record.h"
#include "core/records/organization_record.h"
#include "ui/kit/page.h"

#include <QPointer>

#include <memory>
#include <optional>

class QHBoxLayout;
class QStackedWidget;

namespace dravik {

class Api;
class AppState;
class Banner;
class ChatPage;
class ContactList;
class ConversationList;
class EmptyState;
class HomeHeader;
class HomeUpdates;
class NavigationBar;
class Navigator;
class WindowCloseController;

class HomePage : public Page {
    Q_OBJECT

public:
    // At this width and wider the window shows the wide layout.
    static constexpr int kWideWidth = 960;
    static constexpr int kListPaneWidth = 340;
    static constexpr int kTabCount = 6;

    explicit HomePage(AppState &state, WindowCloseController *windowClose = nullptr, QWidget *parent = nullptr);
    ~HomePage() override;

    int tabIndex() const { return m_tabIndex; }
    bool isWide() const { return m_wideLayout; }
    const QString &searchQuery() const { return m_searchQuery; }
    const std::optional<QString> &departmentFilter() const { return m_departmentFilter; }
    const std::optional<ConversationRecord> &selectedConversation() const { return m_selectedConversation; }
    const QString &openCallId() const { return m_openCallId; }

    void selectTab(int index);
    Task<> openChat(ConversationRecord conversation);
    Task<> openNotification(ConversationRecord conversation);
    Task<> openCall(CallRecord call);
    // The header's refresh, also the pull of the lists; a failure is shown.
    Task<> refresh();
    // Runs on after this screen is gone, so that a failure is shown even then.
    void quickSwitch(const OrganizationRecord &organization);

    Task<> direct(MemberRecord member);
    Task<> newSession(MemberRecord member);
    Task<> group();

    // Its parts, for the tests and the screenshots.
    HomeHeader &header() const { return *m_header; }
    NavigationBar &rail() const { return *m_rail; }
    NavigationBar &bottomBar() const { return *m_bottomBar; }
    ConversationList &conversationList() const { return *m_conversations; }
    ContactList &contactList() const { return *m_contacts; }
    Banner &syncBanner() const { return *m_syncBanner; }
    // The embedded chat of the wide layout, or null.
    ChatPage *chat() const { return m_chat; }
    EmptyState &chatPlaceholder() const { return *m_chatPlaceholder; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend Task<> switchFromHome(QPointer<HomePage> home, QPointer<QWidget> context, AppState *state,
                                 QString organizationId);

    void scheduleUpdate();
    void updateNow();
    void updateLayout();
    void updateNavigation();
    void updateChatPane();
    void clearSearch();
    void setSearch(const QString &text);
    void afterSwitch();
    void onCallEvent(const CallRecord &call);
    void afterFirstFrame();
    const Entry *ownPage(const Navigator &navigator) const;

    Task<> loadShortcuts();
    Task<> openCreated(ConversationRecord created);
    Task<> createConversation(OrderedJson body);
    Task<> push(Entry *page);
    Task<> addMember();
    Task<> listOptions();

    AppState &m_state;
    QPointer<WindowCloseController> m_windowClose;

    int m_tabIndex = 0;
    QString m_searchQuery;
    std::optional<QString> m_departmentFilter;
    std::weak_ptr<Api> m_notificationApi;
    quint64 m_notificationGeneration = 0;
    QString m_openCallId;
    bool m_wideLayout = false;
    std::optional<ConversationRecord> m_selectedConversation;

    bool m_updateScheduled = false;
    bool m_shown = false;

    NavigationBar *m_rail;
    QWidget *m_railDivider;
    HomeHeader *m_header;
    Banner *m_syncBanner;
    QStackedWidget *m_tabs;
    ConversationList *m_conversations;
    ContactList *m_contacts;
    QWidget *m_listDivider;
    QWidget *m_chatPane;
    EmptyState *m_chatPlaceholder;
    ChatPage *m_chat = nullptr;
    NavigationBar *m_bottomBar;
    QWidget *m_listPane;
    QHBoxLayout *m_panes = nullptr;
    HomeUpdates *m_updates;
};

} // namespace dravik
