/*
 * Builds merged-forward records from raw JSON, opens them over a chat and compares what the page
 * lists with what each entry should give. entry() and forward() accept wrong types on purpose,
 * openView() pushes the page onto the navigator, and items() flattens the page into one string per
 * entry, in order. The other tests drag over a forwarded text, hide the conversation beneath an
 * open page, and go through the card's tap area and the chat page's own opening call.
 */
#include "chat_fixture.h"

#include "core/state/conversation_operations.h"
#include "ui/chat/merged_forward_view.h"
#include "ui/chat/message_content.h"
#include "ui/chat/message_text.h"
#include "ui/kit/label.h"

#include <QJsonArray>
#include <QTest>

namespace dravik::test {

namespace {

// Body and sender are plain JSON values so that a test can pass a string for a body, or null or a
// number for a sender. The defaults make a well-formed entry, shown with 周明 and 12/28.
QJsonObject entry(const QString &kind, const QJsonValue &body, const QJsonValue &sender = "周明",
                  const QString &createdAt = "2026-12-28T09:05:00Z")
{
    return {{"kind", kind}, {"body", body}, {"sender_name", sender}, {"created_at", createdAt}};
}

MergedForwardRecord forward(const QJsonArray &entries, int version = 1)
{
    return MergedForwardRecord(QJsonObject{{"version", version}, {"entries", entries}});
}

class MergedForwardViewTest : public ChatFixture {
protected:
    // Opens the chat first, as the page is pushed on top of it, and settles so that the entries
    // exist when the caller looks for them.
    MergedForwardView *openView(const QJsonArray &entries)
    {
        openChat();
        auto *view = new MergedForwardView(state(), m_directId, forward(entries));
        m_navigator->push(view);
        settle();
        return view;
    }

    // What each item of the list shows: its fixed text, or its sender, time and the body's readable text.
    static QStringList items(MergedForwardView &view)
    {
        QStringList shown;
        const QWidget *content = view.findChild<QWidget *>("merged-forward-entries");
        // The search goes through all nested widgets, so the object names decide which ones count
        // as items.
        for (const QWidget *item : content->findChildren<QWidget *>()) {
            const QString name = item->objectName();
            // Placeholders are matched by prefix, but a real entry must match its whole name: its
            // sender and time labels also begin with "merged-entry" and would otherwise be taken
            // for items.
            if (name.startsWith("merged-entry-unsupported") || name.startsWith("merged-entry-image-unavailable")) {
                shown.append(static_cast<const Label *>(item)->text());
            } else if (name == "merged-entry") {
                const auto *body = item->findChild<MessageContent *>();
                shown.append(item->findChild<Label *>("merged-entry-sender")->text() + "|" +
                             item->findChild<Label *>("merged-entry-time")->text() + "|" + body->message().id() + "|" +
                             body->accessibleText());
            }
        }
        return shown;
    }
};

TEST_F(MergedForwardViewTest, ShowsEachEntryInItsPlaceAndNamesTheOnesItCannotShow)
{
    auto *view = openView({
        entry("text", QJsonObject{{"text", "第一条"}}),
        entry("markdown", QJsonObject{{"text", "**加粗**"}}, QJsonValue()),
        entry("video", QJsonObject{{"file_id", "v1"}}),
        "not an entry",
        entry("text", "no body"),
        entry("image", QJsonObject{{"file_id", 7}}),
        entry("image", QJsonObject{{"file_id", "p1"}, {"width", 300}, {"height", 200}}, 42, "yesterday"),
        entry("card", QJsonObject{{"title", "卡片"}}),
    });

    EXPECT_EQ(view->title(), "聊天记录");
    // Eight entries give eight items, so a bad one holds its place. The id numbers follow the
    // original position: the second image is merged-6 although four entries before it were
    // replaced by a notice. A sender that is null or a number becomes 成员, and a date that can't be
    // read leaves the time empty.
    EXPECT_EQ(items(*view), (QStringList{
                                "周明|12/28|merged-0|第一条",
                                "成员|12/28|merged-1|加粗",
                                "这条记录暂不支持显示",
                                "这条记录暂不支持显示",
                                "这条记录暂不支持显示",
                                "图片记录不可用",
                                "成员||merged-6|图片",
                                "这条记录暂不支持显示",
                            }));
}

TEST_F(MergedForwardViewTest, AForwardedTextCanBeSelectedWithThePointer)
{
    auto *view = openView({entry("text", QJsonObject{{"text", "服务端的分页接口今天能提测"}})});
    auto *text = view->findChild<MessageText *>("message-text");
    ASSERT_NE(text, nullptr);
    const QPoint start(2, text->height() / 2);
    const QPoint end(text->width() - 2, text->height() / 2);
    QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(text, end);
    QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(text->selectedText().isEmpty());
    // The drag starts and ends two pixels inside the edges, so the outer characters may be missed;
    // any part of the text is accepted.
    EXPECT_TRUE(QString("服务端的分页接口今天能提测").contains(text->selectedText()));
}

TEST_F(MergedForwardViewTest, HidingTheCardsConversationTurnsThePageIntoAFixedNotice)
{
    auto *view = openView({entry("text", QJsonObject{{"text", "第一条"}})});
    // Without this, a page that had never shown its entries would pass the checks after hiding.
    ASSERT_TRUE(view->showsEntries());

    wait(state().conversationOperations().hideConversation(m_directId));
    settle();
    EXPECT_FALSE(view->showsEntries());
    auto *notice = view->findChild<Label *>("merged-forward-unavailable");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "当前账号或会话已不可用");
}

TEST_F(MergedForwardViewTest, TheCardsRowOpensItOnlyForTheFirstVersionWithAList)
{
    const QJsonArray entries{entry("text", QJsonObject{{"text", "第一条"}})};
    // The card's own version stays 1 in all three cases, so the record inside it is what makes the
    // difference.
    const auto card = [&](const QJsonObject &merged) {
        return QJsonObject{{"version", 1}, {"title", "聊天记录"}, {"merged_forward", merged}};
    };
    domain().conversations().post(m_directId, m_bobId, "card", card({{"version", 1}, {"entries", entries}}));
    domain().conversations().post(m_directId, m_bobId, "card", card({{"version", 2}, {"entries", entries}}));
    domain().conversations().post(m_directId, m_bobId, "card", card({{"version", 1}, {"entries", "none"}}));
    openChat();
    // Only a card that carries a usable record offers to open it.
    const auto areas = m_window->findChildren<QWidget *>("merged-forward");
    ASSERT_EQ(areas.size(), 1);
    // Calls the page directly, past the missing tap area, to show that it checks version and list
    // itself: both calls finish with the chat still on top.
    wait(page().openMergedForward(forward(entries, 2)));
    wait(page().openMergedForward(MergedForwardRecord(QJsonObject{{"version", 1}, {"entries", "none"}})));
    EXPECT_EQ(m_navigator->top(), &page());

    QTest::mouseClick(areas[0], Qt::LeftButton);
    settle();
    auto *view = qobject_cast<MergedForwardView *>(m_navigator->top());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(items(*view), QStringList{"周明|12/28|merged-0|第一条"});
}

} // namespace
} // namespace dravik::test
