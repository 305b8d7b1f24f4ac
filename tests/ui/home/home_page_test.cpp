/*
 * Checks how the home screen follows its width, the synced state and the user's input: layout,
 * badges, search, department filter, groups, quick switch, hiding and incoming calls. Each test
 * seeds the service, opens the screen and acts either through widgets or by changing the state
 * directly. State changes reach the screen through publish, a refresh or an emitted signal, and
 * settle or waitUntil gives them time to show. Most expectations build on the fixture's two
 * conversations and four members.
 */
#include "home_fixture.h"

#include "base/clock.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "ui/chat/chat_page.h"
#include "ui/common/member_checklist.h"
#include "ui/home/contact_list.h"
#include "ui/home/conversation_list.h"
#include "ui/home/group_members_dialog.h"
#include "ui/home/home_header.h"
#include "ui/kit/badge.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/dialog.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile_list.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace dravik::test {
namespace {

using standin::Fault;

class HomePageTest : public HomeFixture {
protected:
    // Gives the first row with the title, or an invalid index when the list, as filtered at the
    // moment, doesn't show it.
    QModelIndex conversationRow(const QString &title)
    {
        const auto &model = home().conversationList().model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.row(row).title == title)
                return model.index(row);
        }
        return {};
    }

    void clickRow(const QString &title)
    {
        const QModelIndex row = conversationRow(title);
        // Clicking an invalid row would land at some meaningless position, so the helper stops
        // here. The calling test still goes on after such a failure.
        ASSERT_TRUE(row.isValid()) << title.toStdString();
        auto &list = home().conversationList().list();
        clickAt(list.viewport(), list.visualRect(row).center());
    }

    // The secondary click's menu of the row, and its first entry chosen.
    void chooseFromRowMenu(const QString &title)
    {
        const QModelIndex row = conversationRow(title);
        ASSERT_TRUE(row.isValid()) << title.toStdString();
        auto &list = home().conversationList().list();
        const QPoint position = list.visualRect(row).center();
        // The event is sent directly, because a simulated right click on a widget brings only the
        // press and the release, not the context menu event.
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, list.viewport()->mapToGlobal(position));
        QApplication::sendEvent(list.viewport(), &event);
        settle();
        auto *menu = qobject_cast<Menu *>(navigator().top());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->items().first().text, "隐藏会话（仅本机）");
        // Only asks for the hiding: the confirmation is open afterwards, and the caller has to
        // answer it.
        clickAt(menu, menu->itemRect(0).center());
    }

    Dialog *topDialog() const { return qobject_cast<Dialog *>(navigator().top()); }
};

TEST_F(HomePageTest, SwitchesLayoutLiveAtTheWideWidth)
{
    // The limit itself already counts as wide; one pixel less, tried further down, is narrow.
    openHome(HomePage::kWideWidth);
    EXPECT_TRUE(home().isWide());
    EXPECT_TRUE(home().rail().isVisible());
    EXPECT_FALSE(home().bottomBar().isVisible());
    EXPECT_EQ(find("home-list-pane")->width(), HomePage::kListPaneWidth);
    EXPECT_TRUE(home().chatPlaceholder().isVisible());

    // A conversation opens in the chat pane beside the list, and stays there when its record is refreshed.
    clickRow("周明");
    ASSERT_NE(home().chat(), nullptr);
    // Keeps the address, so the check after publishing shows that the same page is still there and
    // was not built again with its draft and scroll position lost.
    const ChatPage *chat = home().chat();
    state().publish();
    settle();
    EXPECT_EQ(home().chat(), chat);

    // Puts the focus on a control that the narrow layout hides, so it has to move somewhere.
    home().rail().item(0)->setFocus(Qt::OtherFocusReason);
    setWidth(HomePage::kWideWidth - 1);
    EXPECT_FALSE(home().isWide());
    EXPECT_FALSE(home().rail().isVisible());
    EXPECT_TRUE(home().bottomBar().isVisible());
    EXPECT_FALSE(find("home-chat-pane")->isVisible());
    // The focus goes with the tabs, not on to the next control as if Tab were pressed (which would draw its ring).
    EXPECT_TRUE(home().bottomBar().item(0)->hasFocus());

    // Narrow, a conversation opens as a page of its own.
    const QModelIndex group = conversationRow("项目例会");
    ASSERT_TRUE(group.isValid());
    clickAt(home().conversationList().list().viewport(), home().conversationList().list().visualRect(group).center());
    // The same click that filled the pane before now puts a page on the navigator, which the test
    // has to pop again before going on.
    EXPECT_NE(qobject_cast<ChatPage *>(navigator().topPage()), nullptr);
    navigator().pop();
    settle();

    // Other tabs fill the width; back on messages in the wide layout the pane is 340 wide again.
    setWidth(1300);
    home().selectTab(1);
    settle();
    EXPECT_FALSE(find("home-chat-pane")->isVisible());
    EXPECT_GT(find("home-list-pane")->width(), HomePage::kListPaneWidth);
    home().selectTab(0);
    settle();
    EXPECT_EQ(find("home-list-pane")->width(), HomePage::kListPaneWidth);
}

TEST_F(HomePageTest, BadgesTheMessagesTabWithTheTotalUnread)
{
    openHome();
    struct Case {
        int unread;
        QString badge;
        QString announced;
    };
    // The badge stops at 99, so 100 shows as 99+, while the name read out by assistive technology
    // keeps the exact number. With nothing unread it is just the tab's name.
    for (const Case &c : {Case{0, "", "消息"}, Case{99, "99", "99 条未读消息"}, Case{100, "99+", "100 条未读消息"}}) {
        // Only the direct conversation gets a count, so the total on the tab and the count on its
        // tile must agree.
        state().setUnreadCount(m_directId, c.unread);
        state().publish();
        settle();
        // Both bars are checked although the width shows only one of them, so the count is already
        // right when the layout changes.
        for (NavigationBar *bar : {&home().rail(), &home().bottomBar()}) {
            EXPECT_EQ(badgeText(bar->badge(0)), c.badge) << c.unread;
            EXPECT_EQ(bar->item(0)->accessibleName(), c.announced) << c.unread;
            for (int tab = 1; tab < HomePage::kTabCount; ++tab)
                EXPECT_EQ(bar->badge(tab), 0);
        }
        // The tile carries the same count.
        const QModelIndex direct = conversationRow("周明");
        ASSERT_TRUE(direct.isValid());
        EXPECT_EQ(badgeText(direct.data(TileRole::Badge).toInt()), c.badge);
    }
}

TEST_F(HomePageTest, SearchIgnoresCaseAndIsClearedWithItsField)
{
    // A third conversation, with Latin letters, because the Chinese titles of the fixture have no
    // case.
    domain().conversations().addGroup(m_aliceId, "Weekly Sync", {m_aliceId, m_bobId});
    openHome();
    auto &list = home().conversationList();
    list.search().input()->setFocus();
    type("WEEKLY");
    // The query is kept in lower case, whatever was typed.
    EXPECT_EQ(home().searchQuery(), "weekly");
    EXPECT_EQ(titles(list.model()), QStringList{"Weekly Sync"});
    EXPECT_FALSE(list.showsEmptyState());
    // Added to the text already there, making a query that matches no title; deleting the letter
    // brings the match back.
    type("X");
    EXPECT_EQ(list.model().rowCount(), 0);
    EXPECT_TRUE(list.showsEmptyState());
    QTest::keyClick(list.search().input(), Qt::Key_Backspace);
    settle();
    EXPECT_FALSE(list.showsEmptyState());

    // Opening a conversation in the wide layout clears the query, and with it the field.
    clickRow("Weekly Sync");
    EXPECT_EQ(home().searchQuery(), "");
    EXPECT_EQ(list.search().text(), "");
    // All three conversations are back: the direct one, the fixture's group and the one added
    // above.
    EXPECT_EQ(list.model().rowCount(), 3);

    // So does every change of tab.
    home().selectTab(1);
    home().contactList().search().input()->setFocus();
    type("陈");
    EXPECT_EQ(titles(home().contactList().model()), QStringList{"陈静"});
    // Leaves the contacts and comes back, since a cleared field can only be seen on its own tab.
    home().selectTab(0);
    home().selectTab(1);
    settle();
    EXPECT_EQ(home().contactList().search().text(), "");
    EXPECT_EQ(home().contactList().model().rowCount(), 4);
}

TEST_F(HomePageTest, DepartmentFilterTakesTheBranchAndFallsBackToAll)
{
    openHome();
    home().selectTab(1);
    settle();
    auto &contacts = home().contactList();
    EXPECT_EQ(contacts.countText(), "团队成员  4");
    EXPECT_EQ(contacts.departments().value(), "all");
    const QStringList entries = [&] {
        QStringList texts;
        for (const MenuItem &item : contacts.departments().items())
            texts.append(item.text);
        return texts;
    }();
    // The two fixed entries come first, and a sub-department is listed with its parent's name in
    // front.
    EXPECT_EQ(entries, (QStringList{"全部成员", "未分配部门", "销售部", "销售部 / 华东区"}));

    struct Case {
        QString value;
        QStringList shown;
    };
    // Choosing 销售部 also takes the members of the department below it, so 陈静 from 华东区 is in both
    // lists. The members without a department are the user and the digital employee.
    for (const Case &c : {Case{"department:" + m_salesId, {"周明", "陈静"}}, Case{"department:" + m_eastId, {"陈静"}},
                          Case{"unassigned", {"林晓", "小维"}}, Case{"all", {"林晓", "周明", "小维", "陈静"}}}) {
        // Emitting the field's signal stands for picking the entry in its menu.
        emit contacts.departments().chosen(c.value);
        settle();
        EXPECT_EQ(titles(contacts.model()), c.shown) << c.value.toStdString();
        EXPECT_EQ(contacts.departments().value(), c.value);
        EXPECT_EQ(contacts.countText(), "团队成员  " + QString::number(c.shown.size()));
    }

    // A department that no longer exists filters nothing.
    emit contacts.departments().chosen("department:gone");
    settle();
    EXPECT_EQ(contacts.model().rowCount(), 4);
    EXPECT_EQ(contacts.departments().value(), "all");
}

TEST_F(HomePageTest, IncomingEventsKeepFocusTypedTextAndScrollPosition)
{
    QStringList groups;
    // Enough rows for the list to scroll well beyond one window height.
    for (int i = 0; i < 80; ++i)
        groups.append(domain().conversations().addGroup(m_aliceId, "群聊 " + QString::number(i), {m_aliceId, m_bobId}));
    openHome();
    auto &list = home().conversationList();
    list.search().input()->setFocus();
    // All 80 seeded titles contain this character, while the fixture's two conversations don't, so
    // the count below is exactly 80.
    type("群");
    ASSERT_EQ(list.model().rowCount(), 80);
    auto *bar = list.list().verticalScrollBar();
    // Some pixels past the middle, so that the top row can be cut off and its offset is worth
    // comparing, not just its index.
    bar->setValue(bar->maximum() / 2 + 7);
    settle();
    // The first helper names the conversation at the top edge and the second says how far its row
    // is cut off. Both look at the list anew on each call.
    const auto topRow = [&] { return list.model().row(list.list().indexAt({0, 0}).row()).id; };
    const auto topOffset = [&] { return list.list().visualRect(list.list().indexAt({0, 0})).top(); };
    const QString top = topRow();
    const int offset = topOffset();

    // A message in a conversation in view changes its row in place; a new conversation comes in above.
    const int topIndex = list.list().indexAt({0, 0}).row();
    // Posts to the row just below the top one, where a reordering or a jump of the list would show
    // at once.
    domain().conversations().post(list.model().row(topIndex + 1).id, m_bobId, "text", {{"text", "明天见"}});
    wait(state().refresh());
    settle();
    EXPECT_EQ(topRow(), list.model().row(topIndex).id);
    // Its title contains the searched character as well, so the new conversation passes the filter
    // and makes the 81st row.
    domain().conversations().addGroup(m_bobId, "新的群", {m_aliceId, m_bobId});
    wait(state().refresh());
    waitUntil([&] { return list.model().rowCount() == 81; });

    EXPECT_EQ(list.model().rowCount(), 81);
    EXPECT_TRUE(list.search().input()->hasFocus());
    EXPECT_EQ(list.search().text(), "群");
    EXPECT_EQ(home().searchQuery(), "群");
    EXPECT_TRUE(list.model().rowOf(top) >= 0);
    // The row's index may have changed with the new row above it. What must not change is its
    // place on the screen, so the view has to scroll along with the insertion.
    EXPECT_EQ(list.list().visualRect(list.model().index(list.model().rowOf(top))).top(), offset);
}

TEST_F(HomePageTest, NewGroupSendsTheTickingOrderAndOpensAlthoughTheRefreshFails)
{
    openHome();
    click(&home().header().newGroup());
    auto *dialog = qobject_cast<GroupMembersDialog *>(navigator().top());
    ASSERT_NE(dialog, nullptr);
    // The user is not offered, and nothing ticked can't go on.
    EXPECT_EQ(titles(*dialog->list().model()), (QStringList{"周明", "小维", "陈静"}));
    EXPECT_TRUE(dialog->list().leadingPainter()) << "each member shows an avatar, as when adding members";
    EXPECT_FALSE(dialog->next().isEnabled());

    // Each click toggles the row, so clicking a ticked member takes the tick away.
    auto tick = [&](int row) {
        clickAt(dialog->list().viewport(), dialog->list().visualRect(dialog->list().model()->index(row, 0)).center());
    };
    tick(1); // 小维
    tick(0); // 周明
    tick(1); // 小维 off
    tick(2); // 陈静
    // Traced by row: 1, then 1 0, then 0, then 0 2, and finally 0 2 1. Unticking forgets the old
    // place, which gives 周明, 陈静, 小维 as the order expected in the request.
    tick(1); // 小维 again, now last
    EXPECT_TRUE(dialog->next().isEnabled());
    click(&dialog->next());

    auto *nameDialog = topDialog();
    ASSERT_NE(nameDialog, nullptr);
    EXPECT_EQ(nameDialog->title(), "群聊名称");
    // Typed without setting the focus first, so this also relies on the name dialog focusing its
    // field when it opens.
    type("发布小组");
    // Only the GET is refused: creating the group by POST still works, and the refresh of the list
    // after it fails.
    server().faultRoute("GET", "/v1/conversations", Fault::refuse());
    click(find<Button>("dialog-confirm"));
    // The new group has to be selected from the answer to the POST, as the list can't be loaded.
    waitUntil([&] { return home().selectedConversation().has_value(); });

    const auto posts = server().logged("POST", "/v1/conversations");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(posts.first().body).object();
    EXPECT_EQ(body.value("kind").toString(), "group");
    EXPECT_EQ(body.value("title").toString(), "发布小组");
    EXPECT_EQ(body.value("member_ids").toArray(), (QJsonArray{m_bobId, m_carolId, m_agentId}));
    EXPECT_NE(home().chat(), nullptr);
    // The failed refresh is still reported, although the group was opened.
    EXPECT_FALSE(navigator().notices().text().isEmpty());
}

TEST_F(HomePageTest, AFailedQuickSwitchShowsItsErrorAfterTheHomeScreenWentAway)
{
    const QString otherId = domain().directory().addOrganization("星河实验室", "xinghe");
    domain().directory().addMember({.organizationId = otherId, .username = "alice", .displayName = "林晓"});
    openHome();
    // The user's own organization counts as a shortcut too, so the second one makes two.
    waitUntil([&] { return state().organizationShortcuts().size() == 2; });
    settle();
    auto *shortcut = find<QAbstractButton>("quick-org-" + otherId);
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->toolTip(), "星河实验室 · 切换组织");
    auto *current = find<QAbstractButton>("quick-org-" + m_organizationId);
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isChecked());

    // Set before the switch is started, so its request is certain to meet the refusal.
    server().faultRoute("POST", "/v1/organizations/{organization}/switch", Fault::refuse());
    home().quickSwitch(OrganizationRecord(domain().directory().organization(otherId)));
    // The root replaces the home screen while a switch runs.
    delete m_home;
    waitUntil([&] { return !state().switchingOrganization(); });
    settle();
    EXPECT_FALSE(navigator().notices().text().isEmpty());
}

TEST_F(HomePageTest, HidingAsksFirstAndTakesTheConversationOffTheList)
{
    openHome();
    // Cancelled, nothing happens.
    chooseFromRowMenu("项目例会");
    auto *dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "仅在本机隐藏此会话？");
    // The cancelled dialog is closed by this click, so the second round below starts from the bare
    // list.
    click(find<Button>("dialog-cancel"));
    EXPECT_TRUE(conversationRow("项目例会").isValid());

    // Confirmed, the conversation leaves the list and the count shows in the list menu.
    chooseFromRowMenu("项目例会");
    click(find<Button>("dialog-confirm"));
    waitUntil([&] { return !conversationRow("项目例会").isValid(); });
    EXPECT_TRUE(state().isConversationHidden(m_groupId));
    EXPECT_EQ(state().conversationOperations().hiddenConversationIds().size(), 1);
}

TEST_F(HomePageTest, PresenceLabels)
{
    struct Case {
        QJsonObject record;
        QString label;
    };
    // For an agent online and ready for replies, readiness is shown. Offline, a connected tool
    // still counts, but readiness alone doesn't. For a human the tool is ignored, and an offline
    // one without a recorded time gets the label with nothing after it.
    const QList<Case> cases{
        {{{"kind", "agent"}, {"online", true}, {"auto_reply_ready", true}}, "自动回复就绪"},
        {{{"kind", "agent"}, {"online", false}, {"auto_reply_ready", true}, {"tool_connected", false}}, "离线"},
        {{{"kind", "agent"}, {"online", false}, {"tool_connected", true}}, "工具已连接 · 自动回复未就绪"},
        {{{"kind", "agent"}, {"online", true}}, "在线"},
        {{{"kind", "human"}, {"online", true}, {"tool_connected", true}}, "在线"},
        {{{"kind", "human"}, {"online", false}}, "上次在线 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(memberPresenceLabel(MemberRecord(c.record)), c.label) << QJsonDocument(c.record).toJson().constData();
}

TEST_F(HomePageTest, OpensARingingCallForTheUserOnce)
{
    openHome();
    // Builds a ringing call from 周明. The expiry is counted from the current test time, so a
    // negative number gives a call that has already run out.
    auto ringing = [&](const QString &id, const QString &callee, int expiresInSeconds) {
        return CallRecord(QJsonObject{{"id", id},
                                      {"conversation_id", m_directId},
                                      {"caller_id", m_bobId},
                                      {"callee_id", callee},
                                      {"state", "ringing"},
                                      {"expires_at", now().addSecs(expiresInSeconds).toString(Qt::ISODateWithMs)}});
    };
    // Two calls that must not open a page: one rings for somebody else, the other is for the user
    // but expired a second ago.
    emit state().callTracker().callEvent(ringing("other", m_bobId, 30));
    emit state().callTracker().callEvent(ringing("late", m_aliceId, -1));
    settle();
    EXPECT_EQ(navigator().topPage(), &rootPage());

    emit state().callTracker().callEvent(ringing("first", m_aliceId, 30));
    settle();
    EXPECT_EQ(home().openCallId(), "first");
    const Entry *callPage = navigator().topPage();
    // While one call page is open, a second ringing call neither replaces it nor goes on top of
    // it.
    emit state().callTracker().callEvent(ringing("second", m_aliceId, 30));
    settle();
    EXPECT_EQ(navigator().topPage(), callPage);

    // A call page is left once its call is over.
    emit state().callTracker().callEvent(ringing("first", m_aliceId, 30).withState("ended"));
    settle();
    navigator().pop();
    settle();
    // The id is cleared once the page is gone, which leaves the screen free to open a later call.
    EXPECT_EQ(home().openCallId(), "");
    EXPECT_EQ(navigator().topPage(), &rootPage());

    // A new home screen opens a call that already rings.
    m_window.reset();
    // Set while no home screen exists and without a call event, so the new screen has to look
    // through the calls in the state when it opens.
    state().setCalls({ringing("waiting", m_aliceId, 30)});
    showHome();
    EXPECT_EQ(home().openCallId(), "waiting");
    EXPECT_NE(navigator().topPage(), &rootPage());
}

TEST_F(HomePageTest, AConversationOpensByKeyboardAlone)
{
    openHome();
    auto &list = home().conversationList();
    list.search().input()->setFocus();
    // One Tab has to lead from the search field straight to the list, with no other control
    // between them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), &list.list());
    // Home goes to row 0 and Down to row 1, so Return opens the second of the two conversations.
    // This shows that the keys moved the current row and that not simply the first one was opened.
    QTest::keyClick(&list.list(), Qt::Key_Home);
    QTest::keyClick(&list.list(), Qt::Key_Down);
    QTest::keyClick(&list.list(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(home().selectedConversation().has_value());
    EXPECT_EQ(home().selectedConversation()->id(), list.model().row(1).id);
    EXPECT_TRUE(list.model().row(1).selected);
}

TEST_F(HomePageTest, AFailedRefreshIsShown)
{
    openHome();
    server().faultRoute("GET", "/v1/conversations", Fault::refuse());
    click(&home().header().refresh());
    waitUntil([&] { return !navigator().notices().text().isEmpty(); });
    // The rows loaded before the failure stay: the direct conversation and the group.
    EXPECT_EQ(home().conversationList().model().rowCount(), 2);
}

} // namespace
} // namespace dravik::test
