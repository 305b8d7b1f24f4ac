// The options of a message in the chat: their entries, the menu at the pointer and the sheet from the footer,
// copying, forwarding one message, the receipts and the clean-up of a downloaded file.
#include "chat_fixture.h"
#include "core/media/attachment_downloads.h"
#include "core/records/file_record.h"
#include "ui/chat/forward_dialog.h"
#include "ui/chat/media_message_preview.h"
#include "ui/chat/media_viewer.h"
#include "ui/chat/message_options.h"
#include "ui/chat/receipts_dialog.h"
#include "ui/kit/display_text.h"
#include "ui/kit/gestures.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/tile_list.h"

#include <QFile>
#include <QTest>

namespace dravik::test {
namespace {

// Keeps the order of the entries, so a comparison with an expected list checks the order as well
// as the words.
QStringList labels(const QList<MessageOption> &entries)
{
    QStringList found;
    for (const auto &entry : entries)
        found.append(entry.label);
    return found;
}

// Joins title and subtitle of each tile with a bar, in the order of the model. A tile without a
// subtitle still ends in the bar, as in "复制|". When the entry has no list of that name, the null
// pointer ends the loop at its first check and the result is empty, so the caller's comparison
// fails instead of the test crashing.
QStringList tileTexts(const Entry &entry, const QString &listName)
{
    QStringList texts;
    const auto *tiles = entry.findChild<TileList *>(listName);
    for (int index = 0; tiles && index < tiles->model()->rowCount(); ++index) {
        const auto row = tiles->model()->index(index, 0);
        texts.append(row.data().toString() + "|" + row.data(TileRole::Subtitle).toString());
    }
    return texts;
}

// Works on plain facts, with no window or service: each case goes through the two functions that
// decide which options are offered and what a copy puts on the clipboard.
TEST(MessageOptionEntries, FollowTheKindTheSenderTheSelectionAndTheLocalCopies)
{
    // The name in `what` is printed when a comparison fails, since all the cases run in one test.
    struct Case {
        const char *what;
        MessageOptionFacts facts;
        QStringList expected;
        QString copied;
    };
    // A case names just the facts that matter to it and leaves the other members at their
    // defaults. The voice message, for one, does not set `mergeable`, and so "多选" is missing from
    // its expected labels.
    const QList<Case> cases{
        {"own text, nothing selected",
         {.kind = "text", .bodyText = "全文", .mine = true, .forwardable = true, .mergeable = true},
         {"复制", "转发到其他会话", "多选", "查看接收状态"},
         "全文"},
        {"another's Markdown with a selection",
         {.kind = "markdown", .bodyText = "全文", .forwardable = true, .mergeable = true, .selectedText = "选中"},
         {"复制选中文字", "转发到其他会话", "多选"},
         "选中"},
        {"an image: no copy, even with a selection",
         {.kind = "image", .hasFile = true, .forwardable = true, .mergeable = true, .selectedText = "选中"},
         {"转发到其他会话", "多选", "另存为…"},
         ""},
        {"a voice message", {.kind = "voice", .hasFile = true, .forwardable = true}, {"转发到其他会话", "另存为…"}, ""},
        {"a file downloaded once and again in part",
         {.kind = "file", .hasFile = true, .forwardable = true, .downloaded = true, .partlyDownloaded = true},
         {"转发到其他会话", "另存为…", "删除已下载文件", "清除下载进度"},
         ""},
        {"a file message without its file id", {.kind = "file", .forwardable = true}, {"转发到其他会话"}, ""},
        {"another's card", {.kind = "card", .bodyText = "卡片"}, {}, ""},
    };
    // Both functions get the same facts, so the label and the copied text are held to agree: with
    // "选中" selected in a Markdown message, the entry reads "复制选中文字" and the text copied is "选中",
    // not "全文".
    for (const auto &entry : cases) {
        EXPECT_EQ(labels(messageOptionEntries(entry.facts)), entry.expected) << entry.what;
        EXPECT_EQ(messageCopyText(entry.facts), entry.copied) << entry.what;
    }
}

class MessageOptionsTest : public ChatFixture {};

// Takes one message through both ways to its options, the menu by right click and the sheet by the
// footer. `isOpen()` has to follow both, because it is what keeps a second one from opening.
TEST_F(MessageOptionsTest, ARightClickOpensTheMenuAtThePointerAndTheFooterTheSheetOneAtATime)
{
    seedMessages(2);
    openChat();
    MessageRow &row = rowWithText("消息 1");

    rightClick(row);
    auto *menu = qobject_cast<Menu *>(top());
    ASSERT_TRUE(menu);
    const QPoint pointer = row.bubble().mapToGlobal(row.bubble().rect().center());
    // The menu's card has a corner at the pointer, whichever way it opens.
    const int shadow = menu->itemRect(0).left();
    // The menu widget is larger than the card drawn in it, and the left edge of its first item is
    // taken as the margin on every side. With a margin of 12 and a widget 224 wide, the card
    // starts 12 in and is 200 wide.
    const QRect card(menu->mapToGlobal(QPoint(shadow, shadow)), menu->size() - QSize(2 * shadow, 2 * shadow));
    const QList<QPoint> corners{card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()};
    // The two pixels allowed matter at the far corners: the right and bottom of a QRect are left +
    // width - 1 and top + height - 1, so its bottom right corner lies one pixel short on each
    // axis, a Manhattan length of 2.
    EXPECT_TRUE(std::any_of(corners.begin(), corners.end(),
                            [&](QPoint corner) { return (corner - pointer).manhattanLength() <= 2; }));
    EXPECT_TRUE(page().messageOptions().isOpen());
    // A second request while one is open opens nothing more.
    const int entries = int(m_navigator->entries().size());
    // Calls the options directly, as the open menu would be in the way of a second right click.
    // Settling before the count is compared gives an entry that opens late the time to appear.
    page().messageOptions().open(row.data().message, std::nullopt);
    settle();
    EXPECT_EQ(m_navigator->entries().size(), entries);
    choose("复制");
    EXPECT_EQ(m_platform.clipboard->text(), "消息 1");
    EXPECT_FALSE(page().messageOptions().isOpen());

    // With text selected in the list, that is what is copied.
    page().messageOptions().setSelectedTextSource([] { return QString("息 1"); });
    // The source returns only part of "消息 1", so a copy of the whole message would be told apart
    // from a copy of the selection.
    rightClick(row);
    choose("复制选中文字");
    EXPECT_EQ(m_platform.clipboard->text(), "息 1");
    // The source has to go before the sheet is opened, or its first tile would read "复制选中文字" and
    // not the "复制" expected below.
    page().messageOptions().setSelectedTextSource({});

    QTest::mouseClick(&row.footer(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(top() && top()->objectName() == "message-options");
    // Another member's message: no receipts.
    EXPECT_EQ(tileTexts(*top(), "message-option-list"), (QStringList{"复制|", "转发到其他会话|", "多选|"}));
    QTest::keyClick(top(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(page().messageOptions().isOpen());
}

// The menu is opened under one access version and used under the next. The choice is still there
// to be made, but it must have no effect and must leave the options closed.
TEST_F(MessageOptionsTest, AChoiceMadeAfterTheConversationsAccessChangedDoesNothing)
{
    seedMessages(1);
    openChat();
    rightClick(rowWithText("消息 1"));
    ASSERT_TRUE(qobject_cast<Menu *>(top()));
    // Has to come after the menu is open: raised earlier, the version would already be the current
    // one when the menu opens, and the choice would go through.
    state().raiseAccessVersion(m_directId);
    choose("复制");
    EXPECT_EQ(m_platform.clipboard->text(), "");
    EXPECT_FALSE(page().messageOptions().isOpen());
}

// Three ways lead to the same sheet: a press held on a text bubble, a press held on a picture, and
// the Return key on a focused footer. Each sheet is closed with Escape before the next way is
// tried, since one that is open keeps another from opening.
TEST_F(MessageOptionsTest, ALongPressOnTheBubbleOrEnterOnTheFooterOpensTheSheet)
{
    seedMessages(1);
    // The bytes need not be an image, as only presses on the preview are tested. The message below
    // refers to them by the same file id and version.
    m_service.files().put("picture", 1, "not really a picture", {{"conversation_id", m_directId}});
    domain().conversations().post(m_directId, m_bobId, "image",
                                  {{"file_id", "picture"}, {"file_version", 1}, {"width", 400}, {"height", 300}});
    openChat();
    MessageRow &row = rowWithText("消息 1");
    QWidget &bubble = row.bubble();
    QTest::mousePress(&bubble, Qt::LeftButton, Qt::NoModifier, bubble.rect().center());
    // The hold time passes on the test's clock, so nothing waits in real time. The release must
    // come after it, or the press would end as an ordinary click.
    m_clock.advance(LongPress::kHoldFor);
    settle();
    QTest::mouseRelease(&bubble, Qt::LeftButton, Qt::NoModifier, bubble.rect().center());
    settle();
    ASSERT_TRUE(top() && top()->objectName() == "message-options");
    QTest::keyClick(top(), Qt::Key_Escape);
    settle();

    // On a picture, whose preview takes presses itself, too.
    MessageRow *picture = list().rows().last();
    ASSERT_EQ(picture->data().message.kind(), "image");
    // The picture is the newest message, and the list is scrolled to it so that the press lands on
    // a row in view.
    list().scrollToEnd();
    settle();
    auto *preview = picture->bubble().findChild<MediaMessagePreview *>();
    ASSERT_TRUE(preview);
    QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, preview->rect().center());
    m_clock.advance(LongPress::kHoldFor);
    settle();
    QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, preview->rect().center());
    settle();
    ASSERT_TRUE(top() && top()->objectName() == "message-options");
    // The release that ends a long press must not count as a click on the preview as well, which
    // would open the viewer beneath the sheet.
    EXPECT_EQ(qobject_cast<MediaViewer *>(m_navigator->topPage()), nullptr);
    QTest::keyClick(top(), Qt::Key_Escape);
    settle();

    row.footer().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&row.footer(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(top() && top()->objectName() == "message-options");
}

// Follows one message from the menu to the service. The sheet lists the group alone, so the
// conversation the message is in is not offered as a target.
TEST_F(MessageOptionsTest, ForwardsOneMessageToTheChosenConversation)
{
    seedMessages(2);
    const QString group = addGroup("项目组");
    openChat();

    rightClick(rowWithText("消息 2"));
    choose("转发到其他会话");
    ASSERT_TRUE(top() && top()->objectName() == "forward-targets");
    EXPECT_EQ(tileTexts(*top(), "forward-target-list"), QStringList{"项目组|"});
    choose("项目组");
    // The request is answered some turns after the choice, so the test waits for the message to be
    // in the group before reading it, and then separately for the notice.
    waitUntil([&] { return !domain().conversations().messages(group).isEmpty(); });
    const auto forwarded = domain().conversations().messages(group).last();
    EXPECT_EQ(forwarded.value("body").toObject().value("text"), "消息 2");
    waitUntil([this] { return notice() == "已转发到 项目组"; });
}

// No group is added here, so the open conversation is the only one. The refusal comes as a notice,
// with no empty sheet left on top.
TEST_F(MessageOptionsTest, ForwardingRefusesWithoutAnotherConversation)
{
    seedMessages(1);
    openChat();
    rightClick(rowWithText("消息 1"));
    choose("转发到其他会话");
    EXPECT_EQ(notice(), ForwardTargetSheet::kNoTargetText);
    EXPECT_FALSE(top()->isOverlay());
}

// The group is hidden between the opening of the sheet and the choice. The open sheet still has
// its tile, so the target must be checked again when it is chosen.
TEST_F(MessageOptionsTest, ATargetHiddenWhileTheSheetIsOpenIsRefused)
{
    seedMessages(1);
    const QString group = addGroup("项目组");
    openChat();
    rightClick(rowWithText("消息 1"));
    choose("转发到其他会话");
    ASSERT_TRUE(top() && top()->objectName() == "forward-targets");
    state().markConversationHidden(group, "项目组");
    state().publish();
    choose("项目组");
    EXPECT_EQ(notice(), MessageOptions::kTargetGoneText);
    // The service's log has no forward request for the group, which shows that the refusal is made
    // before anything is sent.
    EXPECT_TRUE(server().logged("POST", "/v1/conversations/" + group.toUtf8() + "/forward").isEmpty());
}

// The three receipts cover the three states: received, processed and neither. The second has
// `received` false but a processing time, and the time decides its text. The third belongs to
// nobody known, so the user id stands in the place of a name.
TEST_F(MessageOptionsTest, ReceiptsNameEachMemberWithHowFarTheMessageGot)
{
    const auto own = domain().conversations().post(m_directId, m_aliceId, "text", {{"text", "看到了吗"}});
    domain().conversations().setReceipts(
        own.value("id").toString(),
        {{{"user_id", m_bobId}, {"received", true}},
         {{"user_id", m_agentId}, {"received", false}, {"processed_at", "2026-12-29T09:05:00Z"}},
         {{"user_id", "somebody-gone"}, {"received", false}}});
    openChat();

    QTest::mouseClick(&rowWithText("看到了吗").footer(), Qt::LeftButton);
    settle();
    choose("查看接收状态");
    waitUntil([this] { return top() && top()->objectName() == "message-receipts"; });
    const auto lines = tileTexts(*top(), "receipt-list");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "周明|设备已接收");
    // Only the end of the line is compared, which leaves the agent's name open. The time goes
    // through `shortTime`, so the expectation follows the display format.
    EXPECT_TRUE(lines[1].endsWith("|Agent 已处理 · " + shortTime("2026-12-29T09:05:00Z"))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "somebody-gone|未确认接收");
    const auto notes = top()->findChildren<Label *>();
    EXPECT_TRUE(
        std::any_of(notes.begin(), notes.end(), [](Label *note) { return note->text() == ReceiptsSheet::kNote; }));
}

TEST_F(MessageOptionsTest, DeletesTheDownloadedCopyOfAnAttachment)
{
    m_service.files().put("report", 1, "PDF bytes", {{"conversation_id", m_directId}, {"name", "报告.pdf"}});
    domain().conversations().post(m_directId, m_bobId, "file",
                                  {{"file_id", "report"}, {"file_version", 1}, {"name", "报告.pdf"}});
    openChat();
    const FileRecord file(QJsonObject{{"id", "report"}, {"name", "报告.pdf"}, {"version", 1}});
    // The copy is downloaded before the menu is opened, because the entry to delete it is offered
    // only for a file that has one. The record carries the id and version of the posted message,
    // by which both are taken for the same file.
    wait(state().attachments().download(file, m_directId, 1));
    ASSERT_TRUE(wait(state().attachments().hasDownloaded(file, 1)));

    rightClick(*list().rows().last());
    choose("删除已下载文件");
    waitUntil([this] { return notice() == MessageOptions::kDeletedCachedText; });
    EXPECT_FALSE(wait(state().attachments().hasDownloaded(file, 1)));

    // A new menu is needed here: its entries must reflect the deletion, so the one for deleting is
    // no longer among them.
    rightClick(*list().rows().last());
    auto *menu = qobject_cast<Menu *>(top());
    ASSERT_TRUE(menu);
    for (const auto &item : menu->items())
        EXPECT_NE(item.text, MessageOptions::kDeleteCachedLabel);
}

TEST_F(MessageOptionsTest, SavesTheAttachmentUnderTheChosenName)
{
    m_service.files().put("plan", 1, "plan bytes", {{"conversation_id", m_directId}, {"name", "计划.txt"}});
    domain().conversations().post(m_directId, m_bobId, "file",
                                  {{"file_id", "plan"}, {"file_version", 1}, {"name", "计划.txt"}});
    openChat();
    const QString destination = m_platform.root.filePath("saved.txt");
    // The answer of the file dialog is set before the option is chosen. It differs from the name
    // of the attachment, so the test can tell the suggested name from the one that is used.
    m_platform.fileDialogs->choice = {destination};

    rightClick(*list().rows().last());
    choose("另存为…");
    // Waits for any notice, be it of success or failure; the contents of the file below tell which
    // it was.
    waitUntil([this] { return !notice().isEmpty(); });
    EXPECT_EQ(m_platform.fileDialogs->suggestedName, "计划.txt");
    QFile saved(destination);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "plan bytes");
}

} // namespace
} // namespace dravik::test
