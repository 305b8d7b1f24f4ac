/*
 * Checks what surrounds the messages on the conversation screen: its title and subtitle, menu,
 * dialogs, calls, progress bar and selection mode. The tests open a conversation, click widgets or
 * call the page's actions directly, and then compare the widgets and the requests the service
 * logged. An action that asks the user something returns a task, which the test holds while it
 * answers the dialog on top of the navigator and waits for only afterwards, as the task cannot
 * finish before its dialog does. Answers held back by a fault are released by advancing the
 * fixture's clock.
 */
#include "chat_fixture.h"

#include "core/state/conversation_operations.h"
#include "core/state/outbox.h"
#include "ui/chat/composer.h"
#include "ui/chat/conversation_confirmations.h"
#include "ui/chat/merge_selection.h"
#include "ui/chat/merge_toolbar.h"
#include "ui/chat/merged_forward_view.h"
#include "ui/files/files_page.h"
#include "ui/kit/button.h"
#include "ui/kit/dialog.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/label.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"
#include "ui/profile/weekly_usage_row.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace dravik::test {

namespace {

using standin::Fault;

// Takes the place of a call screen that closes at once: it records the call and is done. The list
// is shared and the call is passed by value, so the coroutine holds what it uses whatever becomes
// of the caller.
Task<> noteCall(std::shared_ptr<QList<CallRecord>> calls, CallRecord call)
{
    calls->append(std::move(call));
    co_return;
}

class ChatScreenTest : public ChatFixture {
protected:
    // Null when something other than a dialog is on top, such as a menu or a page.
    Dialog *topDialog() const { return qobject_cast<Dialog *>(m_navigator->top()); }

    // Searches the whole window, pages beneath the top one included, and gives null when no widget
    // has both the name and the type.
    template <class W = QWidget>
    W *find(const QString &name) const
    {
        return m_window->findChild<W *>(name);
    }

    // Settles after the click, so callers can check its effect at once. The ASSERT leaves only
    // this helper, and the test goes on after it.
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        settle();
    }

    // Types the answer into the open text dialog and confirms it.
    void answer(const QString &text)
    {
        ASSERT_NE(topDialog(), nullptr);
        // A text dialog has a field of one line or of several under the same name, so both types
        // are tried. An empty answer is set like any other and also clears a text filled in
        // beforehand.
        QWidget *field = topDialog()->findChild<QWidget *>("text-dialog-field");
        if (auto *line = qobject_cast<TextField *>(field))
            line->setText(text);
        else if (auto *area = qobject_cast<TextArea *>(field))
            area->setText(text);
        click(topDialog()->findChild<Button *>("dialog-confirm"));
    }

    void cancelDialog()
    {
        ASSERT_NE(topDialog(), nullptr);
        click(topDialog()->findChild<Button *>("dialog-cancel"));
    }

    // Reads the entries the page would offer, without opening the menu.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (const MenuItem &item : page().menuItems())
            texts.append(item.text);
        return texts;
    }

    // A notice that is no longer showing counts as none, so a text left over from before cannot
    // satisfy a check.
    QString notice() const { return m_navigator->notices().isShowing() ? m_navigator->notices().text() : QString(); }

    QList<standin::HttpRequest> messagePosts(const QString &conversationId)
    {
        return server().logged("POST", "/v1/conversations/" + conversationId.toUtf8() + "/messages");
    }

    // The group is alice's, with bob and the agent as members. A pause is set on the service
    // directly, before the chat opens, and so leaves no request in the log.
    QString groupWithBobAndAgent(bool paused = false)
    {
        const QString id = domain().conversations().addGroup(m_aliceId, "项目例会", {m_aliceId, m_bobId, m_agentId});
        if (paused)
            domain().conversations().setAutomationPaused(id, m_aliceId, true);
        return id;
    }

    // Opens the direct chat while the service holds its member list back, so the screen is still loading.
    void openWhileMembersAreHeldBack()
    {
        server().faultRoute("GET", "/v1/conversations/{conversation}/members", Fault::delayBy(1s));
        signIn();
        waitUntil([this] { return state().listsLoaded(); });
        // Fills the fixture's own members by hand, so that page(), find() and the dialog helpers
        // work as they do after openChat(). The window comes first, as the navigator is made
        // inside it.
        m_window = std::make_unique<QWidget>();
        m_navigator = new Navigator(m_window.get());
        m_window->resize(480, 640);
        m_page = new ChatPage(state(), directConversation());
        m_navigator->open(m_page);
        m_window->show();
        settle();
    }
};

TEST_F(ChatScreenTest, TheSubtitleCountsTheMembersWhileConnectedAndSaysSoWhenTheConnectionIsDown)
{
    openChat();
    waitUntil([this] { return state().syncConnected(); });
    settle();
    EXPECT_EQ(page().title(), "周明");
    EXPECT_EQ(page().subtitle(), "2 位成员 · 已连接");

    // Refused before the sockets are dropped, or the client could connect again before the
    // subtitle is read.
    server().faultRoute("GET", "/v1/events/ws", Fault::refuse());
    server().dropSockets("/v1/events/ws");
    waitUntil([this] { return !state().syncConnected(); });
    settle();
    EXPECT_EQ(page().subtitle(), "正在重连 · 消息已保存在本机");
}

TEST_F(ChatScreenTest, AnEmptyConversationInvitesAFirstMessageUntilOneArrives)
{
    openChat();
    auto *empty = find<EmptyState>("chat-empty");
    ASSERT_NE(empty, nullptr);
    // The load is over and found nothing, which is when the invitation may show. While loading it
    // stays hidden, as the next test checks.
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), "开始一次对话");
    EXPECT_EQ(empty->hint(), "消息会安全保存在组织服务中");

    postFromBob("你好");
    waitUntil([this] { return rowTexts() == QStringList{"你好"}; });
    settle();
    EXPECT_FALSE(empty->isVisible());
}

TEST_F(ChatScreenTest, TheProgressBarShowsWhileTheChatLoadsAndWhileAFileIsAttached)
{
    openWhileMembersAreHeldBack();
    auto *progress = find("chat-progress");
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(find("chat-empty")->isVisible());
    // The delay counts from when the request reaches the service, so the clock may be moved only
    // once the request is in the log.
    waitUntil(
        [this] { return !server().logged("GET", "/v1/conversations/" + m_directId.toUtf8() + "/members").isEmpty(); });
    m_clock.advance(1s);
    waitUntil([this] { return !page().messageWindow().loading(); });
    settle();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(find("chat-empty")->isVisible());

    const QString path = m_platform.root.path() + "/notes.txt";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("minutes");
    file.close();
    // The file dialog answers with this path by itself. The upload is then held, so that the
    // progress bar can be seen while it runs.
    m_platform.fileDialogs->choice = {path};
    server().faultRoute("POST", "/v1/files", Fault::delayBy(1s));
    emit page().composer().attachRequested({});
    waitUntil([this] { return !server().logged("POST", "/v1/files").isEmpty(); });
    settle();
    EXPECT_TRUE(progress->isVisible());
    m_clock.advance(1s);
    // The bar goes only when the attaching is over, though the chat itself finished loading long
    // before.
    waitUntil([progress] { return !progress->isVisible(); });
}

TEST_F(ChatScreenTest, TheMenuOffersWhatTheConversationAndTheUserAllow)
{
    const QString group = groupWithBobAndAgent();
    const QString paused = domain().conversations().addGroup(m_bobId, "周会", {m_aliceId, m_bobId});
    domain().conversations().setAutomationPaused(paused, m_bobId, true);
    struct Case {
        QString conversation;
        QString user;
        QStringList entries;
    };
    // Each case signs in afresh and compares the entire list, order included. The last entry of a
    // group depends on its state: pausing is offered while the agents may talk, and continuing
    // once they are paused.
    const QList<Case> cases{
        {m_directId, "alice", {"会话成员", "重命名会话", "会话文件", "发送卡片", "隐藏会话（仅本机）"}},
        // An admin may rename any group; a member only the groups they own, and every direct conversation.
        {group, "alice", {"群聊设置", "重命名会话", "会话文件", "发送卡片", "隐藏会话（仅本机）", "暂停 Agent 讨论"}},
        {group, "bob", {"群聊设置", "会话文件", "发送卡片", "隐藏会话（仅本机）", "暂停 Agent 讨论"}},
        {paused, "bob", {"群聊设置", "重命名会话", "会话文件", "发送卡片", "隐藏会话（仅本机）", "继续 Agent 讨论"}},
        {m_directId, "bob", {"会话成员", "重命名会话", "会话文件", "发送卡片", "隐藏会话（仅本机）"}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE((entry.conversation + " " + entry.user).toStdString());
        openConversation(entry.conversation, entry.user);
        EXPECT_EQ(menuTexts(), entry.entries);
        // Among these cases only the direct conversation has a call button; the groups show none.
        EXPECT_EQ(find("chat-audio-call")->isVisible(), entry.conversation == m_directId);
        // The screen goes before its session does, and the next case opens a new window for its
        // own user.
        m_window.reset();
        signOut();
    }
}

TEST_F(ChatScreenTest, TheMenuButtonOpensTheEntriesAndTheFilesEntryOpensTheConversationsFiles)
{
    openChat();
    click(find("chat-menu"));
    auto *menu = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items().first().text, "会话成员");
    // The entry is found by its value, not by its position, so that others can be added before it.
    // The click goes to the middle of its rectangle, as the entries are areas of the menu and not
    // widgets of their own.
    int files = -1;
    for (int index = 0; index < menu->items().size(); ++index) {
        if (menu->items()[index].value == "files")
            files = index;
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->itemRect(files).center());
    waitUntil([this] { return qobject_cast<FilesPage *>(m_navigator->top()) != nullptr; });
    auto *page = qobject_cast<FilesPage *>(m_navigator->top());
    EXPECT_EQ(page->options().conversationId, m_directId);
    EXPECT_EQ(page->title(), "会话文件");
}

TEST_F(ChatScreenTest, TheMenuOfADirectChatWithADigitalEmployeeOpensWithItsWeeklyUsage)
{
    // A direct conversation with the agent instead of bob, which is what gives the menu its
    // header.
    const QString withAgent = domain().conversations().addDirect(m_aliceId, m_agentId);
    openConversation(withAgent);
    click(find("chat-menu"));
    auto *menu = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(menu, nullptr);
    auto *entry = qobject_cast<WeeklyUsageMenuEntry *>(menu->header());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->row().agentId(), m_agentId);
    // The usage is fetched after the menu has opened, so the header is there first and its figures
    // follow.
    waitUntil([entry] { return !entry->row().isLoading(); });
    settle();
    EXPECT_TRUE(entry->isVisible());
    // The usage stands above the entries, and a tap on it chooses none of them.
    EXPECT_EQ(menu->items().first().text, "会话成员");
    EXPECT_GE(menu->itemRect(0).top(), entry->geometry().bottom());
    QTest::mouseClick(&entry->row().usageLine(), Qt::LeftButton);
    settle();
    // The menu is still on top, so the tap was not taken for a choice, which would have closed it.
    EXPECT_EQ(m_navigator->top(), menu);
    menu->finish();
    settle();
    m_window.reset();
    signOut();

    openChat();
    click(find("chat-menu"));
    menu = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(menu, nullptr);
    // The conversation with bob has no usage to show, so its menu comes without a header.
    EXPECT_EQ(menu->header(), nullptr);
}

TEST_F(ChatScreenTest, TheCardEntrySendsAConfirmationCardOnlyWhenATitleIsGiven)
{
    openChat();
    waitUntil([this] { return state().syncConnected() && !state().outbox().flushRunning(); });

    // Cancelled or empty titles, and a cancelled content, send nothing.
    auto cancelled = page().menu("card");
    cancelDialog();
    // The task is done as soon as the dialog has been answered, with nothing sent that it would
    // have to wait for.
    EXPECT_TRUE(cancelled.done());
    auto empty = page().menu("card");
    // A title of spaces only counts as empty.
    answer("  ");
    EXPECT_TRUE(empty.done());
    auto noContent = page().menu("card");
    answer("周报");
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->title(), "卡片内容");
    cancelDialog();
    EXPECT_TRUE(noContent.done());
    EXPECT_TRUE(messagePosts(m_directId).isEmpty());

    auto sent = page().menu("card");
    EXPECT_EQ(topDialog()->title(), "卡片标题");
    answer("周报");
    // Unlike the title, the content may be empty: the card goes out with an empty text.
    answer("");
    wait(sent);
    waitUntil([this] { return messagePosts(m_directId).size() == 1; });
    const QByteArray body = messagePosts(m_directId).first().body;
    EXPECT_TRUE(body.contains(R"("kind":"card")")) << body.toStdString();
    // The title is used twice: "周报" is the card's title and also ends the value of its button,
    // "确认收到：周报". The comparison is by text, so the order of the keys counts as well.
    EXPECT_TRUE(body.contains(R"("body":{"version":1,"title":"周报","text":"","actions":[{"id":"confirm","label":)"
                              R"("确认收到","kind":"reply","value":"确认收到：周报"}]})"))
        << body.toStdString();
}

TEST_F(ChatScreenTest, ACallNeedsAPeerWithRealtimeAudio)
{
    openWhileMembersAreHeldBack();

    // Before the members are known there is nobody to call.
    click(find("chat-video-call"));
    EXPECT_EQ(notice(), "对方尚未启用实时语音");
    waitUntil([this] {
        return !server().logged("GET", ("/v1/conversations/" + m_directId + "/members").toUtf8()).isEmpty();
    });
    m_clock.advance(1s);
    waitUntil([this] { return !page().messageWindow().loading(); });
    // The first notice is put away, so that the same text below can only come from the second
    // click.
    m_navigator->notices().hide();
    click(find("chat-audio-call"));
    // Bob is known by now but has no realtime audio, so the answer is the same as before the
    // members had loaded, and no call is requested.
    EXPECT_EQ(notice(), "对方尚未启用实时语音");
    EXPECT_TRUE(server().logged("POST", "/v1/calls").isEmpty());
}

TEST_F(ChatScreenTest, ADoubleClickMakesOneCallAndItsRecordGoesToTheCallScreen)
{
    // Set before the chat opens, so that the member list it loads already says that bob can be
    // called.
    domain().directory().updateMemberSilently(m_bobId, {{"realtime_audio", true}});
    server().faultRoute("POST", "/v1/calls", Fault::delayBy(1s));
    openChat();
    auto calls = std::make_shared<QList<CallRecord>>();
    page().setOpenCall([calls](CallRecord call) { return noteCall(calls, std::move(call)); });

    // A double click is two clicks in a row.
    auto *video = find<QAbstractButton>("chat-video-call");
    // The second click comes while the first request is held, and must not send another. Calling
    // click() directly leaves no time between the two.
    video->click();
    video->click();
    waitUntil([this] { return !server().logged("POST", "/v1/calls").isEmpty(); });
    // Spares the later audio call the delay. The request already held still needs the clock to
    // move on.
    server().clearFaults();
    m_clock.advance(1s);
    waitUntil([&] { return !calls->isEmpty(); });
    // Once the call screen has closed and the first call has wound up, another call can be made.
    settle();
    click(find("chat-audio-call"));
    waitUntil([&] { return calls->size() >= 2; });
    settle();

    const auto posts = server().logged("POST", "/v1/calls");
    // Three clicks made two calls: the video button's two count as one, and the audio button's is
    // the other.
    ASSERT_EQ(posts.size(), 2);
    // Anchored at both ends, so a key more, a key less or another order fails. The groups capture
    // the callee, the conversation and the mode, and the call's own id must have 36 characters.
    const QRegularExpression order(R"re(^\{"callee_id":"([^"]+)","conversation_id":"([^"]+)",)re"
                                   R"re("client_call_id":"[0-9a-f-]{36}","mode":"(audio|video)"\}$)re");
    QStringList modes;
    for (const auto &post : posts) {
        const auto match = order.match(QString::fromUtf8(post.body));
        ASSERT_TRUE(match.hasMatch()) << post.body.toStdString();
        EXPECT_EQ(match.captured(1), m_bobId);
        EXPECT_EQ(match.captured(2), m_directId);
        modes.append(match.captured(3));
    }
    EXPECT_EQ(modes, (QStringList{"video", "audio"}));
    ASSERT_EQ(calls->size(), 2);
    EXPECT_EQ(calls->first().calleeId(), m_bobId);
    EXPECT_TRUE(calls->first().isVideo());
}

TEST_F(ChatScreenTest, ANewSessionWithTheSameMemberReplacesAChatOfItsOwn)
{
    openChat();
    auto started = page().newSession();
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->title(), "与 周明 新建会话");
    answer("合同审核");
    wait(started);
    // The old chat is a ChatPage as well, so the wait is for one with another conversation's id.
    waitUntil([this] {
        auto *chat = qobject_cast<ChatPage *>(m_navigator->top());
        return chat && chat->conversation().id() != m_directId;
    });
    auto *chat = qobject_cast<ChatPage *>(m_navigator->top());
    EXPECT_EQ(chat->conversation().title(), "合同审核");
    EXPECT_TRUE(chat->conversation().isSession());
    // Still one entry: the new session's chat has taken the old one's place instead of lying on
    // top of it, so there is no way back to the old chat.
    EXPECT_EQ(m_navigator->entries().size(), 1);
}

TEST_F(ChatScreenTest, PausingAGroupsAgentsTellsTheServiceAndShowsThePausedLine)
{
    const QString group = groupWithBobAndAgent();
    openConversation(group);
    auto *line = find<Label>("chat-automation-paused");
    EXPECT_FALSE(line->isVisible());

    wait(page().menu("pause"));
    const auto posts = server().logged("POST", "/v1/conversations/" + group.toUtf8() + "/automation");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().body, R"({"paused":true})");
    EXPECT_EQ(notice(), "已暂停 Agent 讨论");
    // A refresh that was already running when the pause was asked for is followed by one more.
    waitUntil([&] { return line->isVisible(); });
    EXPECT_EQ(line->text(), "Agent 自动讨论已暂停，发送消息或手动继续。");
    // The menu follows the state the page now knows, so its last entry has turned from pausing to
    // continuing.
    EXPECT_EQ(menuTexts().last(), "继续 Agent 讨论");

    wait(page().menu("resume"));
    EXPECT_EQ(notice(), "已恢复 Agent 讨论");
    waitUntil([&] { return !line->isVisible(); });
}

TEST_F(ChatScreenTest, RenamingStartsFromTheTitleAndTheAppBarShowsTheNewOne)
{
    const QString group = groupWithBobAndAgent();
    openConversation(group);
    auto renamed = page().menu("rename");
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->title(), "会话名称");
    // The dialog starts with the present title, so a small change needs no retyping.
    EXPECT_EQ(topDialog()->findChild<TextField *>("text-dialog-field")->text(), "项目例会");
    answer("季度例会");
    wait(renamed);
    waitUntil([this] { return page().title() == "季度例会"; });
    EXPECT_EQ(server().logged("PATCH", "/v1/conversations/" + group.toUtf8()).size(), 1);

    // An empty answer renames nothing.
    auto empty = page().menu("rename");
    answer("");
    wait(empty);
    // The count is still 1, from the first renaming, so the empty answer sent no request.
    EXPECT_EQ(server().logged("PATCH", "/v1/conversations/" + group.toUtf8()).size(), 1);
}

TEST_F(ChatScreenTest, HidingFromTheMenuAsksAndThenTheScreenSaysTheConversationIsHidden)
{
    openChat();
    // The entry's value is "delete", yet what it does is hide the conversation on this device, as
    // the dialog's title, text and button say.
    auto hidden = page().menu("delete");
    ASSERT_NE(topDialog(), nullptr);
    EXPECT_EQ(topDialog()->title(), "仅在本机隐藏此会话？");
    QStringList texts;
    for (const Label *label : topDialog()->findChildren<Label *>())
        texts.append(label->text());
    EXPECT_TRUE(
        texts.contains("“周明”将从本机列表隐藏，本机缓存的聊天记录会被清除。服务器和其他成员仍保留该会话与全部消"
                       "息，本操作不影响他们。"))
        << texts.join('|').toStdString();
    EXPECT_EQ(topDialog()->findChild<Button *>("dialog-confirm")->label(), "仅本机隐藏");
    click(topDialog()->findChild<Button *>("dialog-confirm"));
    wait(hidden);
    settle();
    // Nothing is hidden before the confirmation. After it the page stays open, but without its
    // menu and under a title that says what happened.
    EXPECT_TRUE(state().isConversationHidden(m_directId));
    EXPECT_EQ(page().title(), "会话已隐藏");
    EXPECT_EQ(find<Label>("chat-left")->text(), "此会话及聊天记录已删除");
    EXPECT_FALSE(find("chat-menu")->isVisible());
}

TEST_F(ChatScreenTest, TheSelectionTakesTheAppBarAndItsCloseButtonEndsIt)
{
    openChat();
    postFromBob("你好");
    waitUntil([this] { return rowTexts() == QStringList{"你好"}; });
    // Starts with one message already chosen, hence the count of 1 in the title. The toolbar then
    // stands where the composer was.
    page().mergeSelection().start(page().messageWindow().messages().first());
    settle();
    EXPECT_EQ(page().title(), "已选择 1 条");
    EXPECT_FALSE(find("chat-menu")->isVisible());
    EXPECT_FALSE(page().composer().isVisible());
    EXPECT_TRUE(page().mergeToolbar().isVisible());

    click(find("chat-cancel-selection"));
    settle();
    EXPECT_FALSE(page().mergeSelection().selecting());
    // Ending the selection must bring back everything it had replaced: the title, the menu button
    // and the composer.
    EXPECT_EQ(page().title(), "周明");
    EXPECT_TRUE(find("chat-menu")->isVisible());
    EXPECT_TRUE(page().composer().isVisible());
    EXPECT_FALSE(page().mergeToolbar().isVisible());

    page().mergeSelection().start(page().messageWindow().messages().first());
    settle();
    // The key goes to the toolbar, which is visible while the composer is hidden.
    QTest::keyClick(&page().mergeToolbar(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(page().mergeSelection().selecting()) << "Escape ends it too";
    EXPECT_EQ(page().title(), "周明");
}

} // namespace
} // namespace dravik::test
