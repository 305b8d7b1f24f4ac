/*
 * Drives the home screen with clicks, swipes and menu choices, then checks three places: what the
 * navigator shows, what the state holds and which requests the service logged. The tests seed
 * extra data, open the home screen and act on its widgets. Dialog flows run as tasks that stay
 * pending while their dialog is open, so a test starts the task, presses the dialog's buttons and
 * then waits for the result. Faults set on a route make the service refuse or delay an answer.
 */
#include "home_fixture.h"

#include "base/clock.h"
#include "core/state/app_state.h"
#include "core/state/call_tracker.h"
#include "core/state/conversation_operations.h"
#include "ui/admin/member_details_page.h"
#include "ui/chat/chat_page.h"
#include "ui/chat/conversation_confirmations.h"
#include "ui/home/contact_list.h"
#include "ui/home/conversation_list.h"
#include "ui/home/home_header.h"
#include "ui/home/organization_shortcuts.h"
#include "ui/kit/button.h"
#include "ui/kit/dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile_list.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

namespace dravik::test {
namespace {

using standin::Fault;

// Each part would change if a text were interpreted: the tag as rich text, the ampersand as a
// keyboard mnemonic, and %2 as a placeholder when strings are filled in with arg().
constexpr auto kOddName = "<img src=x>&a %2";

class HomeActionsTest : public HomeFixture {
protected:
    // Null also when something other than a dialog is on top, so comparing with nullptr checks
    // that no dialog opened.
    Dialog *topDialog() const { return qobject_cast<Dialog *>(navigator().top()); }

    // The first row with the title wins, and a missing title gives an invalid index. Look the row
    // up again after each change of the list, as an index kept from before may no longer fit.
    QModelIndex rowOf(const TileList &list, const QString &title) const
    {
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            if (list.model()->index(row, 0).data(Qt::DisplayRole).toString() == title)
                return list.model()->index(row, 0);
        }
        return {};
    }

    // Drags from right to left along the middle of the row. For a row reaching from x = 0 to 599
    // the press is at 589, the moves go from 579 down to 39 in steps of 20, and the release is at
    // 20. The row has to be valid, since an invalid index has no rectangle to drag in.
    void swipe(TileList &list, const QModelIndex &row)
    {
        const QRect rect = list.visualRect(row);
        QWidget *viewport = list.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(rect.right() - 10, rect.center().y()));
        for (int x = rect.right() - 20; x > rect.left() + 20; x -= 20)
            QTest::mouseMove(viewport, QPoint(x, rect.center().y()));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 20, rect.center().y()));
        settle();
    }
};

TEST_F(HomeActionsTest, DeletingADigitalEmployeeStaysOpenOnFailureAndCanThenSucceed)
{
    openHome();
    // A colleague can't be deleted: no dialog at all.
    auto refused = confirmDeleteMember(home(), &state(), *state().member(m_bobId));
    settle();
    EXPECT_FALSE(wait(refused));
    EXPECT_EQ(topDialog(), nullptr);

    // The refusal stays in force until clearFaults, so the first confirmation fails however often
    // it is sent.
    server().faultRoute("DELETE", "/v1/members/{member}", Fault::refuse());
    auto asked = confirmDeleteMember(home(), &state(), *state().member(m_agentId));
    settle();
    // A guarded pointer, because the dialog is destroyed once the deletion succeeds and the test
    // checks for that at the end.
    QPointer<Dialog> dialog = topDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "删除数字员工？");
    auto *confirmButton = find<Button>("dialog-confirm");
    EXPECT_EQ(confirmButton->label(), "删除数字员工");
    click(confirmButton);
    waitUntil([&] { return !dialog->isBusy(); });
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->error().isEmpty());
    // The failure is shown in the dialog and does not end the task, so the second click below
    // completes this same task.
    EXPECT_FALSE(asked.done());

    // Busy, it says what runs and can't be left.
    server().clearFaults();
    server().faultRoute("DELETE", "/v1/members/{member}", Fault::delayBy(1s));
    click(confirmButton);
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_EQ(confirmButton->label(), "正在删除…");
    EXPECT_FALSE(find<Button>("dialog-cancel")->isEnabled());
    EXPECT_FALSE(navigator().closeTop());
    // The delay is timed from the request's arrival, so the clock moves on only once it is there.
    const auto deletes = [&] { return server().logged("DELETE", "/v1/members/" + m_agentId.toUtf8()).size(); };
    // The log counts the refused request as well: one from the first click and one from the second
    // make two.
    waitUntil([&] { return deletes() == 2; });
    m_clock.advance(1s);
    EXPECT_TRUE(wait(asked));
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(state().isMemberDeleted(m_agentId));
}

TEST_F(HomeActionsTest, ANarrowSwipeHidesOnlyWhenConfirmed)
{
    // At this width the list is used by swiping; the default of 1200 gives the wide layout.
    openHome(600);
    auto &list = home().conversationList().list();
    ASSERT_TRUE(rowOf(list, "项目例会").isValid());

    swipe(list, rowOf(list, "项目例会"));
    ASSERT_NE(topDialog(), nullptr);
    click(find<Button>("dialog-cancel"));
    EXPECT_TRUE(rowOf(list, "项目例会").isValid());
    // Cancelling also slides the row back, so it doesn't stay half open.
    EXPECT_EQ(list.swipeOffset(), 0);
    EXPECT_FALSE(state().isConversationHidden(m_groupId));

    swipe(list, rowOf(list, "项目例会"));
    ASSERT_NE(topDialog(), nullptr);
    click(find<Button>("dialog-confirm"));
    // The row is looked up anew on each turn, since it leaves the model only after the hiding has
    // gone through.
    waitUntil([&] { return !rowOf(list, "项目例会").isValid(); });
    EXPECT_TRUE(state().isConversationHidden(m_groupId));
}

TEST_F(HomeActionsTest, AMemberTapLeadsToADirectConversation)
{
    openHome();
    home().selectTab(1);
    settle();
    auto &list = home().contactList().list();
    const QModelIndex carol = rowOf(list, "陈静");
    ASSERT_TRUE(carol.isValid());
    clickAt(list.viewport(), list.visualRect(carol).center());
    ASSERT_NE(qobject_cast<MemberDetailsPage *>(navigator().topPage()), nullptr);
    click(find<Button>("member-details-send"));
    // The conversation is selected only after the service has answered, so the request is in the
    // log by the time this wait ends.
    waitUntil([&] { return home().selectedConversation().has_value(); });

    const auto posts = server().logged("POST", "/v1/conversations");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(posts.first().body).object();
    // Compares the whole object, so an additional key such as new_session, which the next test
    // expects for a named session, would fail here.
    EXPECT_EQ(body, (QJsonObject{{"kind", "direct"}, {"title", "陈静"}, {"member_ids", QJsonArray{m_carolId}}}));
    // The tap began on the contacts tab; opening the conversation leads back to the messages.
    EXPECT_EQ(home().tabIndex(), 0);
    ASSERT_NE(home().chat(), nullptr);
    EXPECT_EQ(home().chat()->conversation().id(), home().selectedConversation()->id());

    // The row's own menu starts a further, named session; cancelling its name creates nothing.
    home().selectTab(1);
    settle();
    const QRect action = list.trailingActionRect(rowOf(list, "陈静"));
    ASSERT_FALSE(action.isEmpty());
    clickAt(list.viewport(), action.center());
    auto *menu = qobject_cast<Menu *>(navigator().top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items().size(), 1);
    clickAt(menu, menu->itemRect(0).center());
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->title(), "与 陈静 新建会话");
    click(find<Button>("dialog-cancel"));
    EXPECT_EQ(server().logged("POST", "/v1/conversations").size(), 1);
}

TEST_F(HomeActionsTest, ANamedSessionMayBeUnnamedButAGroupMayNot)
{
    openHome();
    auto session = home().newSession(*state().member(m_bobId));
    settle();
    ASSERT_NE(topDialog(), nullptr);
    // Confirms with the name field left empty.
    click(find<Button>("dialog-confirm"));
    wait(session);
    const auto sessions = server().logged("POST", "/v1/conversations");
    ASSERT_EQ(sessions.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sessions.first().body).object();
    EXPECT_TRUE(body.value("new_session").toBool());
    // An empty name is left out of the request altogether, not sent as an empty string.
    EXPECT_FALSE(body.contains("title"));
    ASSERT_TRUE(home().selectedConversation().has_value());
    // A further session beside the direct conversation, opened in place.
    EXPECT_NE(home().selectedConversation()->id(), m_directId);

    auto group = home().group();
    settle();
    auto *members = topDialog();
    ASSERT_NE(members, nullptr);
    auto &list = *members->findChild<TileList *>();
    // Any one member will do: the next step needs something ticked before it can go on.
    clickAt(list.viewport(), list.visualRect(list.model()->index(0, 0)).center());
    click(find<Button>("group-next"));
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->title(), "群聊名称");
    click(find<Button>("dialog-confirm"));
    wait(group);
    // Confirming an empty group name ends the task without a request. The one request counted here
    // is that of the session above.
    EXPECT_EQ(server().logged("POST", "/v1/conversations").size(), 1);
}

TEST_F(HomeActionsTest, ANotificationOpensAboveAnotherPageOrInPlace)
{
    openHome();
    // With nothing above the home screen, the wide layout selects it in place.
    wait(state().callTracker().openNotificationConversation(m_groupId));
    settle();
    ASSERT_TRUE(home().selectedConversation().has_value());
    EXPECT_EQ(home().selectedConversation()->id(), m_groupId);
    EXPECT_EQ(navigator().topPage(), &rootPage());

    // With a page above it, the chat opens above that page.
    navigator().push(new Page("设置"));
    settle();
    wait(state().callTracker().openNotificationConversation(m_directId));
    settle();
    auto *chat = qobject_cast<ChatPage *>(navigator().topPage());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->conversation().id(), m_directId);
    // The chat opened above the other page, so the selection in the home screen below it stays on
    // the group.
    EXPECT_EQ(home().selectedConversation()->id(), m_groupId);

    // A hidden conversation is not opened.
    navigator().pop();
    // Two pages lie above the root by now: the chat and, under it, the page pushed by the test.
    navigator().pop();
    settle();
    wait(state().conversationOperations().hideConversation(m_directId));
    wait(settled(state().callTracker().openNotificationConversation(m_directId)));
    settle();
    // Neither a page nor a new selection came of it, which covers both ways a notification can
    // open a conversation.
    EXPECT_EQ(navigator().topPage(), &rootPage());
    EXPECT_EQ(home().selectedConversation()->id(), m_groupId);
}

TEST_F(HomeActionsTest, TheHeaderShowsWhatTheUserMayDo)
{
    struct Case {
        QString username;
        int tab;
        bool shortcuts;
        QStringList actions;
    };
    // A member added without any role, against whom the administrator's additional buttons on the
    // contacts tab are compared.
    domain().directory().addMember({.organizationId = m_organizationId,
                                    .username = "dave",
                                    .password = "correct horse battery",
                                    .displayName = "王磊"});
    for (const Case &c :
         {Case{"alice", 0, true, {"home-list-options", "home-new-group", "home-refresh"}},
          Case{"alice", 1, true, {"home-manage", "home-add-member", "home-new-group", "home-refresh"}},
          Case{"alice", 4, true, {"home-refresh"}}, Case{"dave", 1, true, {"home-new-group", "home-refresh"}}}) {
        // Signs in only when the case names another user, so the three cases of alice share one
        // window and only dave's replaces it. The window is closed before signing out, because its
        // home screen works on the state of the user who leaves.
        if (!state().signedIn() || state().user()->username() != c.username) {
            m_window.reset();
            if (state().signedIn())
                signOut();
            wait(state().login(m_service.address(), "weilan", c.username, "correct horse battery"));
            showHome();
        }
        home().selectTab(c.tab);
        settle();
        QStringList shown;
        // Visibility is asked relative to the header, so it depends on the buttons' own state and
        // not on the window's. The names are collected in the order of the header's children, so
        // the expected lists fix the order too.
        for (IconButton *button : home().header().findChildren<IconButton *>()) {
            if (button->isVisibleTo(&home().header()) && button->objectName().startsWith("home-"))
                shown.append(button->objectName());
        }
        EXPECT_EQ(shown, c.actions) << c.username.toStdString() << " " << c.tab;
        EXPECT_EQ(home().header().shortcuts().isVisibleTo(&home().header()), c.shortcuts);
    }
}

TEST_F(HomeActionsTest, TheListMenuCountsHiddenConversations)
{
    openHome();
    // Opens the menu, reads its first entry and closes it again, so that each call starts without
    // a menu. Without a menu the text is empty, and the comparison fails instead of the test
    // crashing.
    const auto menuText = [&] {
        click(&home().header().listOptions());
        auto *menu = qobject_cast<Menu *>(navigator().top());
        const QString text = menu ? menu->items().first().text : QString();
        navigator().closeTop();
        settle();
        return text;
    };
    EXPECT_EQ(menuText(), "已隐藏的会话");
    wait(state().conversationOperations().hideConversation(m_groupId));
    wait(state().conversationOperations().hideConversation(m_directId));
    // The number appears only when something is hidden: none gives the bare text above, two hidden
    // conversations give 2 in full-width brackets.
    EXPECT_EQ(menuText(), "已隐藏的会话（2）");
}

TEST_F(HomeActionsTest, OutsideTextShowsLiterally)
{
    // Seeded before signing in, so the odd name is there from the first load.
    domain().directory().updateMemberSilently(m_bobId, {{"display_name", kOddName}});
    const QString otherId = domain().directory().addOrganization(kOddName, "odd");
    // The same username in a second organization is what makes that organization show up as a
    // shortcut for the signed-in user.
    domain().directory().addMember({.organizationId = otherId, .username = "alice", .displayName = "林晓"});
    openHome();
    home().selectTab(1);
    settle();
    auto &list = home().contactList().list();
    const QModelIndex bob = rowOf(list, kOddName);
    ASSERT_TRUE(bob.isValid());

    // The shortcuts arrive after the home screen is shown, so the button may not exist yet.
    waitUntil([&] { return find<QAbstractButton>("quick-org-" + otherId) != nullptr; });
    EXPECT_EQ(find<QAbstractButton>("quick-org-" + otherId)->toolTip(), QString(kOddName) + " · 切换组织");

    home().newSession(*state().member(m_bobId));
    settle();
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->title(), "与 " + QString(kOddName) + " 新建会话");
    navigator().closeTop();
    settle();

    // Only the record passed in carries the odd title, so the dialog has to take the name from it
    // and not from the synced conversation.
    confirmHideConversation(home(), &state(), ConversationRecord(QJsonObject{{"id", m_directId}, {"title", kOddName}}));
    settle();
    ASSERT_NE(topDialog(), nullptr);
    bool named = false;
    // The name may be in any of the dialog's labels. It is looked for together with its quotation
    // marks, which shows that it was put into the sentence unchanged.
    for (const Label *label : topDialog()->findChildren<Label *>())
        named = named || label->text().contains(QString("“") + kOddName + "”");
    EXPECT_TRUE(named);
}

} // namespace
} // namespace dravik::test
