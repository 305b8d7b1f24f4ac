#include "chat_fixture.h"

#include "core/state/app_state.h"
#include "core/store/local_store.h"
#include "support/test_platform.h"
#include "support/wait.h"

#include <QPointer>
#include <QScrollBar>

namespace dravik::test {

namespace {

MessageRowData textRow(const QString &id, const QString &text, bool pending = false)
{
    return {.message = MessageRecord(QJsonObject{{"id", id},
                                                 {"conversation_id", "c-1"},
                                                 {"sender_id", "u-peer"},
                                                 {"kind", "text"},
                                                 {"body", QJsonObject{{"text", text}}},
                                                 {"created_at", "2026-12-28T09:00:00Z"}}),
            .senderName = "王雨桐",
            .pending = pending};
}

QStringList idsOf(const MessageList &list)
{
    QStringList ids;
    for (const MessageRow *row : list.rows())
        ids.append(row->messageId());
    return ids;
}

QString textOf(const MessageRow &row)
{
    return row.data().message.body().text().value_or(QString());
}

// The list told only what changed ends as the list given all its rows would, and keeps the widgets of the rows that
// stayed, a row that went from sending to stored among them.
TEST(MessageListChangeTest, PartsGivenEndAsTheWholeRowsWouldAndKeepTheRowsThatStay)
{
    struct Case {
        const char *name;
        int dropped;
        int kept;
        QList<MessageRowData> replaced;
        QList<MessageRowData> tail;
        QStringList ids;
        QStringList texts;
        // The ids whose widgets are the ones shown before.
        QStringList same;
    };
    const QList<Case> cases{
        {"appended",
         0,
         3,
         {},
         {textRow("p", "发出"), textRow("d", "丁")},
         {"a", "b", "c", "p", "d"},
         {"甲", "乙", "丙", "发出", "丁"},
         {"a", "b", "c", "p"}},
        {"the first pushed out", 1, 2, {}, {textRow("d", "丁")}, {"b", "c", "d"}, {"乙", "丙", "丁"}, {"b", "c"}},
        {"replaced in place",
         0,
         3,
         {textRow("b", "乙改")},
         {textRow("p", "发送中", true)},
         {"a", "b", "c", "p"},
         {"甲", "乙改", "丙", "发送中"},
         {"a", "b", "c", "p"}},
        {"all gone", 3, 0, {}, {}, {}, {}, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        TestPlatform platform;
        AppState state(platform.platform());
        MessageList list(state, "c-1");
        list.resize(480, 200);
        list.show();
        list.setRows({textRow("a", "甲"), textRow("b", "乙"), textRow("c", "丙"), textRow("p", "发送中", true)});
        settle();
        QHash<QString, QPointer<MessageRow>> before;
        for (MessageRow *row : list.rows())
            before.insert(row->messageId(), row);

        list.changeRows(test.dropped, test.kept, test.replaced, test.tail);
        settle();

        EXPECT_EQ(idsOf(list), test.ids);
        QStringList texts;
        for (const MessageRow *row : list.rows())
            texts.append(textOf(*row));
        EXPECT_EQ(texts, test.texts);
        for (const MessageRow *row : list.rows())
            EXPECT_EQ(before.value(row->messageId()) == row, test.same.contains(row->messageId()))
                << row->messageId().toStdString();
        // Rows that left are gone, and a list at its end is still there.
        for (const QString &id : before.keys())
            EXPECT_EQ(bool(before.value(id)), test.ids.contains(id)) << id.toStdString();
        EXPECT_EQ(list.verticalScrollBar()->value(), list.verticalScrollBar()->maximum());
    }
}

// The rows within a viewport's height beyond it are shown in an idle turn, and stand in their places when a step
// brings them into view; rows farther away stay hidden.
TEST(MessageListChangeTest, RowsJustBeyondTheViewportAreShownAheadInTheirPlaces)
{
    TestPlatform platform;
    AppState state(platform.platform());
    MessageList list(state, "c-1");
    list.resize(480, 200);
    list.show();
    QList<MessageRowData> rows;
    for (int number = 1; number <= 40; ++number)
        rows.append(textRow(QString("m-%1").arg(number), QString("消息 %1").arg(number)));
    list.setRows(rows);
    list.verticalScrollBar()->setValue(0);
    settle();

    const int height = list.viewport()->height();
    for (const MessageRow *row : list.rows()) {
        const int top = *list.rowTop(row->messageId());
        const bool near = top < 2 * height;
        EXPECT_EQ(row->isVisible(), near) << row->messageId().toStdString();
    }
    list.verticalScrollBar()->setValue(height / 2);
    for (const MessageRow *row : list.rows()) {
        if (row->isVisible())
            EXPECT_EQ(row->y(), *list.rowTop(row->messageId()) - height / 2) << row->messageId().toStdString();
    }
}

class MessageWindowChangeTest : public ChatFixture {};

// A message arriving at a full window pushes the first one out and leaves the rows between as they are; the newest
// is followed.
TEST_F(MessageWindowChangeTest, AnArrivalAtAFullWindowKeepsTheRowsBetween)
{
    seedMessages(MessageWindow::kPageSize);
    openChat();
    QList<QPointer<MessageRow>> before;
    for (MessageRow *row : list().rows())
        before.append(row);

    postFromBob("新消息");
    waitUntil([this] { return rowTexts().contains("新消息"); });
    settle();

    ASSERT_EQ(list().rows().size(), MessageWindow::kPageSize);
    EXPECT_EQ(rowTexts().first(), "消息 2");
    EXPECT_FALSE(before.first());
    for (int index = 1; index < before.size(); ++index)
        EXPECT_EQ(list().rows()[index - 1], before[index].data()) << index;
    EXPECT_EQ(scrollBar().value(), scrollBar().maximum());
}

// A stored message whose record changes while neither the window's length nor its newest message does still shows
// its new record, in the row it had.
TEST_F(MessageWindowChangeTest, AMessageChangedInTheStoreShowsInItsOwnRow)
{
    seedMessages(5);
    openChat();
    MessageRow &third = rowWithText("消息 3");
    const QPointer<MessageRow> kept(&third);
    QJsonObject changed = third.data().message.json();
    changed.insert("body", QJsonObject{{"text", "消息 3（已改）"}});

    wait(state().store()->saveMessages({MessageRecord(changed)}));
    wait(page().messageWindow().localRefresh());
    settle();

    EXPECT_EQ(rowTexts(), (QStringList{"消息 1", "消息 2", "消息 3（已改）", "消息 4", "消息 5"}));
    EXPECT_EQ(list().rows()[2], kept.data());
}

} // namespace

} // namespace dravik::test
