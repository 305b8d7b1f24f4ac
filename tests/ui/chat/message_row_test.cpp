// The rows of the chat: who a message is from when the sender is nobody known, where a forwarded message came from,
// call records, the footers of own and others' messages, links in a message still being sent, and the room kept
// for the history navigator beside one's own bubbles. Also pictures of the rows and the options, forwarding,
// selection and receipts, at 100 and 200 percent.
#include "chat_fixture.h"
#include "core/state/outbox.h"
#include "support/screenshots.h"
#include "ui/chat/history_panel.h"
#include "ui/chat/merge_toolbar.h"
#include "ui/chat/message_actions.h"
#include "ui/kit/button.h"
#include "ui/kit/display_text.h"
#include "ui/kit/label.h"
#include "ui/kit/text_field.h"

#include <QPlainTextEdit>
#include <QTest>

namespace dravik::test {
namespace {

using standin::Fault;

// Adds to the chat fixture a way to read the text around a bubble, apart from the message in it.
class MessageRowTest : public ChatFixture {
protected:
    // The row's visible caption lines, top to bottom.
    static QStringList captions(const MessageRow &row)
    {
        // The order is that in which `findChildren` meets the labels, not one measured on screen,
        // so it relies on the row creating its captions from top to bottom. Tests below take the
        // sender from the first place and the time from the last.
        QStringList texts;
        for (const auto *label : row.findChildren<Label *>()) {
            // `isVisibleTo` asks whether the label would show if the row did, so a row scrolled
            // out of view still gives its captions. Labels inside the bubble belong to the message
            // itself and are left out.
            if (label->isVisibleTo(&row) && !label->text().isEmpty() && !row.bubble().isAncestorOf(label))
                texts.append(label->text());
        }
        return texts;
    }
};

TEST_F(MessageRowTest, RowsNameTheirSenderTheirOriginAndTheirTime)
{
    // The message is posted as Bob's, and the last argument replaces the sender fields in its
    // record, which makes a sender no member list has.
    domain().conversations().post(m_directId, m_bobId, "text", {{"text", "来自外部"}}, {},
                                  {{"sender_id", "visitor"}, {"sender_name", "访客"}, {"sender_kind", "human"}});
    const auto forwarded = domain().conversations().post(
        m_directId, m_bobId, "text", {{"text", "转来的"}}, {},
        {{"forwarded_from", QJsonObject{{"sender_name", "王芳"}, {"created_at", "2026-03-07T09:05:00Z"}}}});
    // An empty origin is still an origin: the row must say that the message was forwarded, with
    // "成员" for the missing name and nothing where the time would be.
    domain().conversations().post(m_directId, m_bobId, "text", {{"text", "无名"}}, {},
                                  {{"forwarded_from", QJsonObject{}}});
    domain().conversations().post(m_directId, m_bobId, "call_record", {});
    domain().conversations().post(m_directId, m_aliceId, "text", {{"text", "我的"}});
    openChat();

    // A sender neither of the organization nor of the conversation is named and pictured as the message says.
    EXPECT_EQ(captions(rowWithText("来自外部")).first(), "访客");
    EXPECT_EQ(rowWithText("来自外部").data().avatar->displayName(), "访客");
    EXPECT_EQ(rowWithText("来自外部").data().avatar->id(), "visitor");

    // The whole list is compared: sender, origin, then the message's own time, which is not the
    // time in the origin.
    EXPECT_EQ(captions(rowWithText("转来的")),
              (QStringList{"周明", "转发自 王芳 · " + shortTime("2026-03-07T09:05:00Z"),
                           shortTime(forwarded.value("created_at").toString())}));
    EXPECT_EQ(captions(rowWithText("无名"))[1], "转发自 成员 · ");

    // Taken by its place, as it was posted fourth and has no text to be found by.
    MessageRow *call = list().rows()[3];
    EXPECT_TRUE(call->isCallRecord());
    EXPECT_EQ(captions(*call), QStringList{"通话记录"});
    EXPECT_TRUE(call->avatarRect().isEmpty());
    rightClick(*call);
    EXPECT_FALSE(top()->isOverlay());

    MessageRow &own = rowWithText("我的");
    EXPECT_TRUE(captions(own).last().endsWith(" · 已保存"));
    EXPECT_EQ(own.data().avatar->displayName(), "林晓");
    // Own rows end at the right, their avatar last; others' begin at the left with theirs.
    EXPECT_GT(own.bubble().geometry().left(), own.width() / 2);
    EXPECT_GT(own.avatarRect().left(), own.bubble().geometry().right());
    EXPECT_LT(rowWithText("转来的").avatarRect().right(), rowWithText("转来的").bubble().geometry().left());
}

// One picture is there before the chat opens and the other is given while it is open, so both the
// first loading and a later change are covered.
TEST_F(MessageRowTest, TheAvatarsShowTheSendersPicturesAndFollowANewOne)
{
    seedPicture(m_bobId, QColor(Qt::red));
    seedMessages(2);
    openChat();
    MessageRow &bobs = rowWithText("消息 1");
    MessageRow &own = rowWithText("消息 2");
    // Draws the row and samples the pixel at the centre of the avatar. The tests wait on it
    // because a picture can arrive after the row is first shown.
    const auto shows = [](MessageRow &row, const QColor &color) {
        return near(pixel(render(row), QRectF(row.avatarRect()).center()), color);
    };
    waitUntil([&] { return shows(bobs, Qt::red); });
    // Only Bob's row may have turned red: the picture goes by the sender, not to each row.
    EXPECT_FALSE(shows(own, Qt::red));

    givePicture(m_aliceId, QColor(Qt::blue));
    waitUntil([&] { return shows(own, Qt::blue); });
    EXPECT_TRUE(shows(bobs, Qt::red));
}

// Holds a message in the state of being sent by stalling the request, then checks what the row
// offers meanwhile.
TEST_F(MessageRowTest, ARowStillBeingSentOffersNoOptionsButTellsItsLink)
{
    openChat();
    // The stall is set only once the connection is up and the outbox is idle, so that the request
    // it catches is the one for the message typed below.
    waitUntil([this] { return state().syncConnected() && !state().outbox().flushRunning(); });
    server().faultRoute("POST", "/v1/conversations/{conversation}/messages", Fault::stall());
    auto *input = m_window->findChild<TextArea *>("composer-field");
    input->input()->setFocus();
    QTest::keyClicks(input->input(), "on its way");
    QTest::keyClick(input->input(), Qt::Key_Return);
    waitUntil([this] { return !list().rows().isEmpty() && list().rows().last()->data().pending; });
    settle();
    MessageRow *pending = list().rows().last();
    EXPECT_EQ(captions(*pending).last(), MessageRow::kSendingText);
    // Nothing was seeded, so the pending row is the only one in which the button can be found.
    EXPECT_FALSE(m_window->findChild<QWidget *>("message-more")->isVisibleTo(pending));

    rightClick(*pending);
    EXPECT_FALSE(top()->isOverlay());
    // Checked before the call, since calling an empty function would throw.
    ASSERT_TRUE(pending->data().onOpenLink);
    pending->data().onOpenLink("https://example.org/a");
    EXPECT_EQ(notice(), MessageActions::kLinkPrefix + "https://example.org/a");
}

// The long message makes the bubble as wide as it may get, which is when it could reach under the
// panel.
TEST_F(MessageRowTest, OwnBubblesKeepClearOfTheNavigator)
{
    seedMessages(8);
    domain().conversations().post(m_directId, m_aliceId, "text",
                                  {{"text", "一条我自己发的很长的消息，用来看看它的气泡会不会伸到对话导航下面去，"
                                            "再长一点，再长一点，一直到换行为止。"}});
    openChat({720, 640});
    const QRect panel = page().historyPanel().geometry();
    // A hidden panel would cover nothing, and the comparisons below would then prove nothing.
    ASSERT_TRUE(page().historyPanel().isVisible());
    for (const auto *row : list().rows()) {
        if (!row->isVisible() || !row->data().mine)
            continue;
        // The row gives both rectangles in its own coordinates. They are moved into those of the
        // list before they are compared with the panel.
        const QRect bubble(row->mapTo(&list(), row->bubble().geometry().topLeft()), row->bubble().size());
        const QRect avatar(row->mapTo(&list(), row->avatarRect().topLeft()), row->avatarRect().size());
        EXPECT_LT(bubble.right(), panel.left());
        EXPECT_LT(avatar.right(), panel.left());
    }
    saveScreenshots(*m_window, "chat-rows-beside-navigator");
}

// Walks through the chat and saves a picture at each stop; the pixels are not compared. The steps
// depend on each other: the menu is closed before the sheet is asked for, and the receipts before
// the selection starts.
TEST_F(MessageRowTest, Pictures)
{
    seedMessages(4);
    // The group must exist before the forwarding below, where it is the target to choose.
    const QString group = addGroup("项目组");
    domain().conversations().post(
        m_directId, m_bobId, "text", {{"text", "请看这份转来的纪要"}}, {},
        {{"forwarded_from", QJsonObject{{"sender_name", "王芳"}, {"created_at", "2026-03-07T09:05:00Z"}}}});
    domain().conversations().post(m_directId, m_bobId, "call_record", {{"text", "语音通话 · 03:12"}});
    const auto own = domain().conversations().post(m_directId, m_aliceId, "text", {{"text", "收到，谢谢"}});
    domain().conversations().setReceipts(
        own.value("id").toString(),
        {{{"user_id", m_bobId}, {"received", true}},
         {{"user_id", m_agentId}, {"received", false}, {"processed_at", "2026-12-29T09:05:00Z"}}});
    openChat({720, 680});
    saveScreenshots(*m_window, "chat-rows");

    rightClick(rowWithText("收到，谢谢"));
    saveScreenshots(*m_window, "chat-options-menu");
    QTest::keyClick(top(), Qt::Key_Escape);
    settle();
    QTest::mouseClick(&rowWithText("收到，谢谢").footer(), Qt::LeftButton);
    settle();
    saveScreenshots(*m_window, "chat-options-sheet");
    choose("查看接收状态");
    waitUntil([this] { return top() && top()->objectName() == "message-receipts"; });
    settle();
    saveScreenshots(*m_window, "chat-receipts");
    QTest::keyClick(top(), Qt::Key_Escape);
    settle();

    rightClick(rowWithText("消息 2"));
    choose("多选");
    // "多选" has already ticked "消息 2", the message it was chosen on, so these four make five.
    for (const auto *text : {"消息 3", "消息 4", "请看这份转来的纪要", "收到，谢谢"}) {
        MessageRow &row = rowWithText(text);
        QTest::mouseClick(&row, Qt::LeftButton, Qt::NoModifier, row.bubble().geometry().center());
    }
    settle();
    saveScreenshots(*m_window, "chat-selecting");
    // Goes as far as the confirmation and takes its picture, without confirming.
    QTest::mouseClick(&page().mergeToolbar().forwardButton(), Qt::LeftButton);
    waitUntil([this] { return top() && top()->objectName() == "forward-targets"; });
    settle();
    saveScreenshots(*m_window, "chat-forward-targets");
    choose("项目组");
    waitUntil([this] { return top() && top()->objectName() == "merge-confirm"; });
    settle();
    saveScreenshots(*m_window, "chat-merge-confirm");
    Q_UNUSED(group);
}

} // namespace
} // namespace dravik::test
