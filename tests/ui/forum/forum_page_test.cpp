/*
 * Drives the forum's list and post pages against the test service, checking both what is shown and
 * what was sent. Tests seed posts through feedback(), sign in by opening the forum tab, act
 * through chips, dialogs and buttons, and wait for loading or sending to end before they look.
 * Races are staged by delaying one route, waiting until the request is logged, lifting the delay
 * for later requests and then advancing the test clock to let the late answer in. Request logs add
 * up within a test, so some tests clear them or compare counts.
 */
#include "../profile/profile_fixture.h"

#include "core/state/app_state.h"
#include "support/input.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "ui/forum/forum_page.h"
#include "ui/forum/forum_post_page.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/chip.h"
#include "ui/kit/dialog.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile_list.h"

#include <QJsonDocument>

namespace dravik::test {
namespace {

using standin::Fault;

constexpr int kForumTab = 3;

class ForumTest : public ProfileFixture {
protected:
    standin::Feedback &feedback() { return m_service.feedback(); }
    // Looks the page up on each call and dereferences the result, so the forum tab must have been
    // opened first.
    ForumPage &forum() const { return *find<ForumPage>("forum-page"); }

    // Returns once the first load has ended, so the titles can be read straight away.
    void openForum(const QString &username = "alice")
    {
        openTab(kForumTab, username);
        waitUntil([this] { return !forum().isLoading(); });
    }

    QStringList titles() const { return HomeFixture::titles(*forum().list().model()); }
    QString subtitle(int row) const
    {
        return forum().list().model()->index(row, 0).data(TileRole::Subtitle).toString();
    }

    // Matches the whole label and gives null when no chip has it.
    Chip *chip(const QString &label) const
    {
        for (Chip *chip : forum().chips()) {
            if (chip->label() == label)
                return chip;
        }
        return nullptr;
    }

    // Raw query strings in the order they were logged, so last() is the newest load.
    QList<QByteArray> listQueries()
    {
        QList<QByteArray> queries;
        for (const auto &request : server().logged("GET", "/v1/feedback"))
            queries.append(request.rawQuery);
        return queries;
    }

    // Waiting for loading to end covers failure too, so an unknown id also returns a page, one
    // that shows its error. A test that needs to see the page while it loads must push it by hand.
    ForumPostPage &openPost(const QString &postId)
    {
        auto *page = new ForumPostPage(state(), postId);
        navigator().push(page);
        waitUntil([page] { return !page->isLoading(); });
        return *page;
    }

    // The body of every logged request to the path, as JSON.
    QList<QJsonObject> bodies(const QByteArray &method, const QByteArray &path)
    {
        // A body that isn't a JSON object still adds an empty one, which keeps the size equal to
        // the number of requests.
        QList<QJsonObject> found;
        for (const auto &request : server().logged(method, path))
            found.append(request.json().value_or(QJsonObject()));
        return found;
    }
};

TEST_F(ForumTest, ListsThePostsOfTheChosenFilterWithTheirFallbacks)
{
    const QString solved = feedback().addPost(m_bobId, "打印机怎么连", "三楼的打印机", "resolved");
    // Two fallbacks in one post: the empty title shows as a placeholder, and a status without a
    // label of its own shows as its raw name.
    const QString untitled = feedback().addPost(m_bobId, "", "没有标题", "archived");
    feedback().addReply(solved, m_aliceId, "已经修好");
    openForum();
    EXPECT_EQ(listQueries(), QList<QByteArray>{"limit=100"});
    // The newest post comes first. The reply to the older one was added last and doesn't move it
    // up.
    EXPECT_EQ(titles(), (QStringList{"未命名", "打印机怎么连"}));
    EXPECT_TRUE(subtitle(0).endsWith("archived · 0 条回复"));
    EXPECT_TRUE(subtitle(1).startsWith("周明 · "));
    EXPECT_TRUE(subtitle(1).endsWith("已解决 · 1 条回复"));
    EXPECT_TRUE(chip("全部")->isChecked());
    saveScreenshots(*m_window, "forum");

    click(chip("已解决"));
    waitUntil([this] { return !forum().isLoading(); });
    EXPECT_EQ(listQueries().last(), "status=resolved&limit=100");
    EXPECT_EQ(titles(), QStringList{"打印机怎么连"});
    EXPECT_TRUE(chip("已解决")->isChecked());
    EXPECT_FALSE(chip("全部")->isChecked());
    Q_UNUSED(untitled);
}

TEST_F(ForumTest, OnlyTheLatestLoadIsShown)
{
    feedback().addPost(m_bobId, "待处理的问题", "x", "open");
    feedback().addPost(m_bobId, "已关闭的问题", "x", "closed");
    openForum();
    // Empties the log so that a size of 1 below can only mean the stale load.
    server().clearLog();
    // On the route, not on the next request: a background request of the state could take it instead.
    server().faultRoute("GET", "/v1/feedback", Fault::delayBy(2s));
    const Task<> stale = forum().load();
    waitUntil([this] { return server().logged("GET", "/v1/feedback").size() == 1; });
    // The stale request has already been taken with its delay, so clearing the fault now slows
    // only that one and the click below is answered at once.
    server().clearFaults();
    click(chip("已关闭"));
    waitUntil([this] { return !forum().isLoading(); });
    EXPECT_EQ(titles(), QStringList{"已关闭的问题"});
    m_clock.advance(2s);
    // Waiting for the task itself makes sure the late answer has been handled. Checking the titles
    // without it could pass simply because nothing had arrived yet.
    wait(stale);
    EXPECT_EQ(titles(), QStringList{"已关闭的问题"});
    EXPECT_EQ(forum().filter(), "closed");
}

TEST_F(ForumTest, AFailedLoadKeepsThePostsUntilARetrySucceeds)
{
    feedback().addPost(m_bobId, "第一个问题", "x");
    openForum();
    m_service.refuseNext("GET", "/feedback", standin::DomainRefusal(503, "unavailable", "服务暂不可用"));
    // This chip is already the chosen one; clicking it again still loads, and that load meets the
    // refusal.
    click(chip("全部"));
    waitUntil([this] { return !forum().isLoading(); });
    EXPECT_EQ(titles(), QStringList{"第一个问题"});
    ASSERT_TRUE(forum().banner().isVisibleTo(&forum()));
    EXPECT_EQ(forum().banner().text(), "服务暂不可用");
    // The refusal applied to one request only, so the banner's action loads successfully and hides
    // the banner.
    click(forum().banner().action());
    waitUntil([this] { return !forum().isLoading(); });
    EXPECT_FALSE(forum().banner().isVisibleTo(&forum()));
}

TEST_F(ForumTest, EachNewPostIsItsOwnEvenWithTheSameTitle)
{
    openForum();
    EXPECT_TRUE(find<QWidget>("forum-empty")->isVisibleTo(&forum()));
    for (int post = 0; post < 2; ++post) {
        click(&forum().writeButton());
        // The dialog asks for the title first and the text second. Typing goes to whatever has
        // focus, so each step must focus its field by itself.
        typeIntoFocus("周会改时间");
        pressDialogButton("确定");
        typeIntoFocus("改到周三下午");
        pressDialogButton("确定");
        // The list has to show the new post before the next round begins: one title after the
        // first round, two after the second.
        waitUntil([this, post] { return titles().size() == post + 1; });
    }
    const auto sent = bodies("POST", "/v1/feedback");
    ASSERT_EQ(sent.size(), 2);
    // The id belongs to one act of writing and isn't derived from the content, otherwise the
    // second post could be taken for a repeat of the first.
    EXPECT_NE(sent[0].value("client_post_id"), sent[1].value("client_post_id"));
    EXPECT_EQ(sent[0].value("category").toString(), "question");
    EXPECT_EQ(titles(), (QStringList{"周会改时间", "周会改时间"}));

    click(&forum().writeButton());
    pressDialogButton("取消");
    // Still two requests, so cancelling at the title step sends nothing.
    EXPECT_EQ(bodies("POST", "/v1/feedback").size(), 2);
}

TEST_F(ForumTest, ARetriedReplyKeepsItsIdAndIsPostedOnce)
{
    const QString post = feedback().addPost(m_bobId, "打印机怎么连", "三楼的打印机");
    openForum();
    ForumPostPage &page = openPost(post);
    EXPECT_EQ(page.findChild<Label *>("forum-post-title")->text(), "打印机怎么连");
    EXPECT_EQ(page.findChild<Label *>("forum-reply-count")->text(), "0 条回复");

    // Blank text is neither sent nor cleared from the field.
    page.replyField().setText("   ");
    click(&page.sendButton());
    EXPECT_TRUE(server().logged("POST", "/v1/feedback/" + post.toUtf8() + "/replies").isEmpty());
    EXPECT_EQ(page.replyField().text(), "   ");

    page.replyField().setText("  重启一下试试 ");
    // The service stores the reply but the connection drops before the answer, so the page sees a
    // failure although the reply exists. This is the case in which a retry could post twice.
    server().faultRoute("POST", "/v1/feedback/{post}/replies", Fault::commitThenDrop());
    click(&page.sendButton());
    waitUntil([&] { return !page.isSending(); });
    server().clearFaults();
    EXPECT_FALSE(notice().isEmpty());
    // After a failure the field keeps the text exactly as typed, spaces included; trimming applies
    // only to the body that is sent.
    EXPECT_EQ(page.replyField().text(), "  重启一下试试 ");
    click(&page.sendButton());
    waitUntil([&] { return !page.isSending() && page.replies().size() == 1; });
    const auto sent = bodies("POST", "/v1/feedback/" + post.toUtf8() + "/replies");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("client_reply_id"), sent[1].value("client_reply_id"));
    EXPECT_EQ(sent[1].value("body").toString(), "重启一下试试");
    // Two requests went out with one id and the service holds one reply, so the id is what keeps
    // the retry from doubling it.
    EXPECT_EQ(feedback().replies(post).size(), 1);
    EXPECT_EQ(page.replyField().text(), QString());
    EXPECT_EQ(page.findChild<Label *>("forum-reply-count")->text(), "1 条回复");
    saveScreenshots(*m_window, "forum-post");

    page.replyField().setText("重启一下试试");
    click(&page.sendButton());
    waitUntil([&] { return !page.isSending() && page.replies().size() == 2; });
    const auto again = bodies("POST", "/v1/feedback/" + post.toUtf8() + "/replies");
    // Once a reply has succeeded its id is used up: the same words sent again are a new reply with
    // a new id.
    EXPECT_NE(again.last().value("client_reply_id"), sent[0].value("client_reply_id"));
}

TEST_F(ForumTest, OnlyAnAdministratorMovesAPostBetweenStatuses)
{
    const QString post = feedback().addPost(m_bobId, "打印机怎么连", "三楼的打印机");
    openForum("bob");
    ForumPostPage &memberPage = openPost(post);
    EXPECT_FALSE(memberPage.statusMenu().isVisibleTo(&memberPage));
    // The member's window goes before signing out, and memberPage must not be used after this.
    m_window.reset();
    signOut();

    openForum("alice");
    server().faultRoute("GET", "/v1/feedback/{post}", Fault::delayBy(1s));
    // Pushed directly because openPost would wait for the load to end, and the menu has to be
    // checked while the post is still on its way.
    auto *page = new ForumPostPage(state(), post);
    navigator().push(page);
    waitUntil([this] { return !server().logged("GET", "/v1/feedback/post-1").isEmpty(); });
    // Even for an administrator the menu stays hidden until the post has arrived.
    EXPECT_FALSE(page->statusMenu().isVisibleTo(page));
    m_clock.advance(1s);
    waitUntil([page] { return !page->isLoading(); });
    server().clearFaults();
    ASSERT_TRUE(page->statusMenu().isVisibleTo(page));

    click(&page->statusMenu());
    auto *menu = top<Menu>();
    ASSERT_NE(menu, nullptr);
    QStringList offered;
    for (const MenuItem &item : menu->items())
        offered.append(item.text);
    EXPECT_EQ(offered, (QStringList{"待处理", "处理中", "已解决", "已关闭"}));
    // Index 2 is the third entry offered above, which stands for the status "resolved".
    clickAt(menu, menu->itemRect(2).center());
    // The post is optional, so it is tested before its status is read.
    waitUntil([page] { return page->post() && page->post()->status() == "resolved"; });
    EXPECT_EQ(feedback().post(post).value("status").toString(), "resolved");
}

TEST_F(ForumTest, AFirstLoadThatFailsShowsOnlyItsText)
{
    openForum();
    ForumPostPage &page = openPost("no-such-post");
    // With no earlier post to fall back on, the page holds none and shows the service's message in
    // its place.
    EXPECT_EQ(page.post(), std::nullopt);
    auto *error = page.findChild<Label *>("forum-post-error");
    EXPECT_TRUE(error->isVisibleTo(&page));
    EXPECT_EQ(error->text(), "帖子不存在");
}

TEST_F(ForumTest, AnotherOrganizationShowsItsOwnBoardAndALateAnswerOfTheOldOneNothing)
{
    auto &directory = domain().directory();
    const QString other = directory.addOrganization("北辰咨询", "beichen");
    const QString colleague = directory.addMember({.organizationId = other, .displayName = "高远"});
    // The same username joins the second organization too, which is what lets the signed-in user
    // switch to it.
    directory.addMember({.organizationId = other, .username = "alice", .displayName = "林晓"});
    feedback().addPost(m_bobId, "维岚的帖子", "x");
    feedback().addPost(colleague, "北辰的帖子", "x");
    openForum();
    ASSERT_EQ(titles(), QStringList{"维岚的帖子"});

    server().clearLog();
    // On the route, not on the next request: a background request of the state could take it instead.
    server().faultRoute("GET", "/v1/feedback", Fault::delayBy(2s));
    const Task<> stale = forum().load();
    waitUntil([this] { return server().logged("GET", "/v1/feedback").size() == 1; });
    server().clearFaults();
    wait(state().switchOrganization(other));
    // Waits for the new board's titles themselves, since the held request of the old organization
    // is still open at this point.
    waitUntil([this] { return titles() == QStringList{"北辰的帖子"}; });
    m_clock.advance(2s);
    // The old organization's answer has now been handled, so the titles below show that it was
    // discarded and not merely late.
    wait(stale);
    EXPECT_EQ(titles(), QStringList{"北辰的帖子"});
}

} // namespace
} // namespace dravik::test
