// Selecting messages in the chat and forwarding them together: ticking rows by click, the confirmation with its
// preview, the merged record that arrives, a single message sent as a plain forward, the limit of 50, what can't be
// ticked, and a send that holds the selection and keeps it when it fails.
#include "chat_fixture.h"
#include "ui/chat/composer.h"
#include "ui/chat/merge_confirm_dialog.h"
#include "ui/chat/merge_selection.h"
#include "ui/chat/merge_toolbar.h"
#include "ui/kit/button.h"
#include "ui/kit/label.h"
#include "ui/kit/toggles.h"

#include <QJsonArray>
#include <QTest>

namespace dravik::test {
namespace {

using standin::Fault;

class MergeSelectionTest : public ChatFixture {
protected:
    // Fetched from the page on each call, so it needs an open chat and must not be used once the
    // window is gone.
    MergeSelection &selection() const { return page().mergeSelection(); }

    // Enters selection mode through the row's context menu. The row that was right-clicked starts
    // out ticked, so the count is already 1 when this returns. The ASSERT ends this helper alone;
    // the calling test runs on.
    void startWith(const QString &text)
    {
        rightClick(rowWithText(text));
        choose("多选");
        ASSERT_TRUE(selection().selecting());
    }

    // Toggles a row: the same call ticks it or unticks it. The event goes to the row itself, at
    // the point where its bubble is centred, and not to the checkbox.
    void click(const QString &text)
    {
        MessageRow &row = rowWithText(text);
        QTest::mouseClick(&row, Qt::LeftButton, Qt::NoModifier, row.bubble().geometry().center());
        settle();
    }

    // Reads the labels with this object name from the topmost widget, so wait until the
    // confirmation is on top before calling. An empty list means there is no such label, which is
    // how the tests prove that the ellipsis is absent.
    QStringList confirmTexts(const QString &name) const
    {
        QStringList texts;
        for (const auto *label : top()->findChildren<Label *>(name))
            texts.append(label->text());
        return texts;
    }

    // Id of the conversation that receives the forward. It picks the stored messages to check and
    // is also part of the request path. The limit test sends nothing and leaves it empty.
    QString m_group;
};

TEST_F(MergeSelectionTest, TickedRowsGoAsOneMergedRecordInSeqOrderOnceConfirmed)
{
    seedMessages(5);
    m_group = addGroup("项目组");
    openChat();
    startWith("消息 5");
    EXPECT_TRUE(page().mergeToolbar().isVisible());
    EXPECT_FALSE(page().composer().isVisible());
    // Message 5 is ticked already. After these clicks 2 has been ticked and unticked again,
    // leaving 5, 3, 1 and 4; the click after the loop brings 2 back last. The ticking order is
    // then 5, 3, 1, 4, 2, which lets the later check tell sorting by seq from keeping the click
    // order.
    for (const auto *text : {"消息 3", "消息 1", "消息 2", "消息 4", "消息 2"})
        click(text);
    click("消息 2");
    EXPECT_EQ(selection().count(), 5);
    EXPECT_TRUE(rowWithText("消息 4").checkBox().isChecked());
    EXPECT_EQ(page().mergeToolbar().forwardButton().label(), "合并转发 (5)");

    QTest::mouseClick(&page().mergeToolbar().forwardButton(), Qt::LeftButton);
    choose("项目组");
    waitUntil([this] { return top() && top()->objectName() == "merge-confirm"; });
    EXPECT_EQ(confirmTexts("merge-confirm-target"), QStringList{"发送到：项目组"});
    EXPECT_EQ(confirmTexts("merge-confirm-count"), QStringList{"共 5 条"});
    // The preview stops after four of the five messages, already in seq order, and the separate
    // ellipsis label stands for the fifth.
    EXPECT_EQ(confirmTexts("merge-confirm-line"),
              (QStringList{"周明：消息 1", "林晓：消息 2", "周明：消息 3", "林晓：消息 4"}));
    EXPECT_EQ(confirmTexts("merge-confirm-more"), QStringList{"…"});
    QTest::mouseClick(top()->findChild<Button *>("merge-confirm-accept"), Qt::LeftButton);

    waitUntil([this] { return !domain().conversations().messages(m_group).isEmpty(); });
    const auto record = domain().conversations().messages(m_group).last();
    EXPECT_EQ(record.value("kind"), "card");
    QStringList forwarded;
    for (const QJsonValue entry : record.value("body")["merged_forward"]["entries"].toArray())
        forwarded.append(entry["body"]["text"].toString());
    EXPECT_EQ(forwarded, (QStringList{"消息 1", "消息 2", "消息 3", "消息 4", "消息 5"}));
    // The record being stored doesn't mean the page has handled the reply yet, so the end of
    // selection mode needs its own wait.
    waitUntil([this] { return !selection().selecting(); });
    EXPECT_EQ(notice(), "已转发到 项目组");
    EXPECT_TRUE(page().composer().isVisible());
    EXPECT_FALSE(rowWithText("消息 1").checkBox().isVisible());

    // The record arrives in the group's chat as one row.
    ConversationRecord groupRecord(QJsonObject{{"id", m_group}});
    // The record made from the bare id is a fallback; the state's own record replaces it when the
    // group is listed there.
    for (const auto &conversation : state().conversations()) {
        if (conversation.id() == m_group)
            groupRecord = conversation;
    }
    auto *groupChat = new ChatPage(state(), groupRecord);
    m_navigator->push(groupChat);
    // Both conditions are needed: rows().last() below must not run on an empty list, and loading
    // must have ended before the last row is final.
    waitUntil([&] { return !groupChat->messageWindow().loading() && !groupChat->messageList().rows().isEmpty(); });
    const auto &arrived = groupChat->messageList().rows().last()->data().message;
    EXPECT_EQ(arrived.kind(), "card");
    EXPECT_EQ(arrived.body().json()["merged_forward"]["entries"].toArray().size(), 5);
}

TEST_F(MergeSelectionTest, ATargetHiddenWhileConfirmingStopsTheSendWithoutANotice)
{
    seedMessages(2);
    m_group = addGroup("项目组");
    openChat();
    startWith("消息 1");
    click("消息 2");
    QTest::mouseClick(&page().mergeToolbar().forwardButton(), Qt::LeftButton);
    choose("项目组");
    waitUntil([this] { return top() && top()->objectName() == "merge-confirm"; });
    // The group disappears between opening the dialog and accepting it, so the target has to be
    // checked again at the moment of sending, not just when it was chosen.
    state().markConversationHidden(m_group, "项目组");
    state().publish();
    QTest::mouseClick(top()->findChild<Button *>("merge-confirm-accept"), Qt::LeftButton);
    settle();
    // The request log is checked because a refused request would also leave the group empty; here
    // no request may have been made at all. The two ticks stay, so another target can still be
    // chosen.
    EXPECT_TRUE(server().logged("POST", "/v1/conversations/" + m_group.toUtf8() + "/forward-merged").isEmpty());
    EXPECT_EQ(notice(), "");
    EXPECT_TRUE(selection().selecting());
    EXPECT_EQ(selection().count(), 2);
}

TEST_F(MergeSelectionTest, OneTickedMessageIsAnOrdinaryForwardAndCancelledDialogsSendNothing)
{
    seedMessages(2);
    m_group = addGroup("项目组");
    openChat();
    startWith("消息 2");

    QTest::mouseClick(&page().mergeToolbar().forwardButton(), Qt::LeftButton);
    choose("项目组");
    waitUntil([this] { return top() && top()->objectName() == "merge-confirm"; });
    QTest::mouseClick(top()->findChild<Button *>("merge-confirm-cancel"), Qt::LeftButton);
    settle();
    // Cancelling the confirmation goes back to the selection with its tick intact, which is why
    // the second round below can press forward without ticking anything.
    EXPECT_TRUE(selection().selecting());
    EXPECT_EQ(selection().count(), 1);

    QTest::mouseClick(&page().mergeToolbar().forwardButton(), Qt::LeftButton);
    choose("项目组");
    waitUntil([this] { return top() && top()->objectName() == "merge-confirm"; });
    EXPECT_EQ(confirmTexts("merge-confirm-more"), QStringList{});
    QTest::mouseClick(top()->findChild<Button *>("merge-confirm-accept"), Qt::LeftButton);
    waitUntil([this] { return !domain().conversations().messages(m_group).isEmpty(); });
    const auto record = domain().conversations().messages(m_group).last();
    // A merged forward would arrive as a card. One message keeps its own kind and body, and the
    // log confirms that the merged route was not used.
    EXPECT_EQ(record.value("kind"), "text");
    EXPECT_EQ(record.value("body")["text"], "消息 2");
    EXPECT_TRUE(server().logged("POST", "/v1/conversations/" + m_group.toUtf8() + "/forward-merged").isEmpty());
}

TEST_F(MergeSelectionTest, TheFiftyFirstIsRefusedAndWhatCannotBeMergedHasNoTick)
{
    seedMessages(3);
    // Posted after the three seeded messages, so it becomes the last row, which is how it is found
    // further down.
    domain().conversations().post(m_directId, m_bobId, "secret", {{"text", "密钥"}});
    openChat();
    startWith("消息 1");
    // Forty-nine more that the screen doesn't show need no rows to be counted.
    for (int number = 0; number < 49; ++number) {
        // Each id is different, so every toggle adds an entry: 1 from startWith() plus 49 here
        // makes exactly 50.
        selection().toggle(
            MessageRecord(QJsonObject{{"id", "older-" + QString::number(number)}, {"kind", "text"}, {"seq", -number}}));
    }
    ASSERT_EQ(selection().count(), 50);
    click("消息 2");
    EXPECT_EQ(notice(), MergeSelection::kLimitText);
    EXPECT_EQ(selection().count(), 50);
    EXPECT_FALSE(rowWithText("消息 2").checkBox().isChecked());
    // Unticking still works at the limit. It also brings the count down to 49, so when the secret
    // message is refused below, the limit can't be the reason.
    click("消息 1");
    EXPECT_EQ(selection().count(), 49);

    MessageRow *secret = list().rows().last();
    ASSERT_EQ(secret->data().message.kind(), "secret");
    EXPECT_FALSE(secret->checkBox().isEnabled());
    EXPECT_EQ(secret->checkBox().accessibleName(), "此消息不能合并转发");
    EXPECT_EQ(rowWithText("消息 3").checkBox().accessibleName(), "选择消息");
    QTest::mouseClick(secret, Qt::LeftButton, Qt::NoModifier, secret->bubble().geometry().center());
    settle();
    EXPECT_EQ(selection().count(), 49);
}

TEST_F(MergeSelectionTest, AFailedSendKeepsTheSelectionAndARunningOneHoldsIt)
{
    seedMessages(3);
    m_group = addGroup("项目组");
    openChat();
    startWith("消息 1");
    click("消息 2");
    // Runs the whole path from the toolbar to the accepted dialog. The second call relies on the
    // failed first send having kept both ticks.
    const auto confirmTo = [this] {
        QTest::mouseClick(&page().mergeToolbar().forwardButton(), Qt::LeftButton);
        choose("项目组");
        waitUntil([this] { return top() && top()->objectName() == "merge-confirm"; });
        QTest::mouseClick(top()->findChild<Button *>("merge-confirm-accept"), Qt::LeftButton);
    };

    server().faultRoute("POST", "/v1/conversations/{conversation}/forward-merged", Fault::refuse());
    confirmTo();
    // Waiting for the notice alone could return while the send is still being wound up, and the
    // button would then not be enabled yet.
    waitUntil([this] { return !notice().isEmpty() && !selection().sending(); });
    EXPECT_TRUE(selection().selecting());
    EXPECT_EQ(selection().count(), 2);
    EXPECT_TRUE(page().mergeToolbar().forwardButton().isEnabled());

    server().clearFaults();
    server().faultRoute("POST", "/v1/conversations/{conversation}/forward-merged", Fault::delayBy(2s));
    const QByteArray path = "/v1/conversations/" + m_group.toUtf8() + "/forward-merged";
    // A baseline taken after the refused attempt, so that the wait below is ended by the new
    // request and not by one logged earlier.
    const auto tried = server().logged("POST", path).size();
    confirmTo();
    waitUntil([&] { return server().logged("POST", path).size() > tried; });
    settle();
    EXPECT_TRUE(selection().sending());
    EXPECT_EQ(page().mergeToolbar().forwardButton().label(), "正在转发…");
    EXPECT_FALSE(page().mergeToolbar().cancelButton().isEnabled());
    EXPECT_FALSE(rowWithText("消息 3").checkBox().isEnabled());
    // A row that is disabled because a send is running keeps the ordinary name; the other name is
    // for messages that can't be merged at all.
    EXPECT_EQ(rowWithText("消息 3").checkBox().accessibleName(), "选择消息");
    // Neither another tick nor a cancel may change the selection while its messages are on their
    // way, so the count stays 2.
    click("消息 3");
    selection().cancel();
    EXPECT_EQ(selection().count(), 2);
    EXPECT_TRUE(selection().selecting());

    // The delay follows the test's clock, so moving it by the same two seconds lets the send
    // finish without a real wait.
    m_clock.advance(2s);
    waitUntil([this] { return !selection().selecting(); });
    // Exactly one record: the refused attempt stored nothing and the delayed one arrived once.
    EXPECT_EQ(domain().conversations().messages(m_group).size(), 1);
}

TEST_F(MergeSelectionTest, ClosingTheChatWhileASendRunsIsClean)
{
    seedMessages(2);
    m_group = addGroup("项目组");
    openChat();
    startWith("消息 1");
    click("消息 2");
    server().faultRoute("POST", "/v1/conversations/{conversation}/forward-merged", Fault::delayBy(2s));
    QTest::mouseClick(&page().mergeToolbar().forwardButton(), Qt::LeftButton);
    choose("项目组");
    waitUntil([this] { return top() && top()->objectName() == "merge-confirm"; });
    QTest::mouseClick(top()->findChild<Button *>("merge-confirm-accept"), Qt::LeftButton);
    const QByteArray path = "/v1/conversations/" + m_group.toUtf8() + "/forward-merged";
    // The request has to be under way before the window goes, or the test would not cover a reply
    // that outlives its page.
    waitUntil([&] { return !server().logged("POST", path).isEmpty(); });

    // Takes the page and its selection with it, so from here on the test looks at the service
    // alone.
    m_window.reset();
    settle();
    m_clock.advance(2s);
    waitUntil([this] { return domain().conversations().messages(m_group).size() == 1; });
    // Lets whatever the late reply still triggers run while the test is watching.
    settle();
}

} // namespace
} // namespace dravik::test
