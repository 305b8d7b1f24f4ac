/*
 * Selects text across the rows of the chat with simulated mouse and keys, and compares what the
 * list reports as selected with what reaches the clipboard. A drag begins on the text widget of
 * one row and ends on that of another, and the list joins the parts with line breaks in reading
 * order. The same selection is then put up against scrolling, arriving messages, the options menu,
 * the picking of messages to forward and a secret that is shown and masked. Events are followed by
 * a settling step where the outcome may take further turns of the event loop.
 */
#include "chat_fixture.h"

#include "support/wait.h"
#include "ui/chat/merge_selection.h"
#include "ui/chat/message_options.h"
#include "ui/kit/menu.h"
#include "ui/markdown/selectable_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>

namespace dravik::test {

class MessageSelectionTest : public ChatFixture {
protected:
    // Throws where a test body would use ASSERT, because those macros return without a value and
    // cannot be used in a function that returns a reference. The exception fails the test with the
    // name of the message.
    QWidget &textOf(const QString &text) const
    {
        SelectableText *selectable = rowWithText(text).selectableText();
        if (!selectable)
            throw std::logic_error("no selectable text in " + text.toStdString());
        return selectable->textWidget();
    }
    // Both points lie at half the height, on the first and the last pixel across: in a text 60
    // wide, x is 0 and 59.
    static QPoint start(const QWidget &text) { return {0, text.height() / 2}; }
    static QPoint end(const QWidget &text) { return {text.width() - 1, text.height() / 2}; }

    // A press on one text, the pointer moved to another and let go there, as a person drags.
    void drag(QWidget &from, QPoint fromPoint, QWidget &to, QPoint toPoint)
    {
        QTest::mousePress(&from, Qt::LeftButton, Qt::NoModifier, fromPoint);
        // Each point is in the coordinates of the widget it is sent to. The short first move stays
        // on the pressed text, so the drag has begun there before the pointer turns up over the
        // other.
        QTest::mouseMove(&from, fromPoint + QPoint(4, 0));
        QTest::mouseMove(&to, toPoint);
        QTest::mouseRelease(&to, Qt::LeftButton, Qt::NoModifier, toPoint);
        settle();
    }
    void contextMenuOnList(QPoint at)
    {
        // The request goes to the viewport itself, past any row, so it reaches the list's own menu
        // and not that of a message.
        QWidget *viewport = list().viewport();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &request);
        settle();
    }
};

TEST_F(MessageSelectionTest, ADragAcrossThreeRowsCopiesExactlyTheirTextInReadingOrder)
{
    seedMessages(5);
    openChat();
    drag(textOf("消息 2"), start(textOf("消息 2")), textOf("消息 4"), end(textOf("消息 4")));
    EXPECT_EQ(list().selectedText(), "消息 2\n消息 3\n消息 4");
    QTest::keyClick(&list(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_platform.clipboard->copiedText, "消息 2\n消息 3\n消息 4");

    // Upwards, and from within a text: still in reading order, and only the part passed over.
    QWidget &third = textOf("消息 3");
    // Ends just past the middle of "消息 1". Where that falls among the letters depends on the font,
    // so the test asks only for an end of the text that is neither empty nor whole, such as " 1".
    // `rest` has 10 characters, and chopping them off leaves that part.
    drag(third, end(third), textOf("消息 1"), QPoint(textOf("消息 1").width() / 2 + 1, 2));
    const QString rest = "\n消息 2\n消息 3";
    const QString selected = list().selectedText();
    ASSERT_TRUE(selected.endsWith(rest)) << selected.toStdString();
    const QString firstPart = selected.chopped(rest.size());
    EXPECT_TRUE(QString("消息 1").endsWith(firstPart));
    EXPECT_FALSE(firstPart.isEmpty());
    EXPECT_NE(firstPart, "消息 1");

    QTest::keyClick(&list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list().selectedText(), rowTexts().join('\n'));
}

TEST_F(MessageSelectionTest, ADragPastTheTopScrollsAndTakesTheRowsItPasses)
{
    seedMessages(30);
    openChat();
    ASSERT_GT(scrollBar().maximum(), 0);
    QWidget &last = textOf("消息 30");
    QTest::mousePress(&last, Qt::LeftButton, Qt::NoModifier, end(last));
    // The point is 30 pixels above the viewport, converted to the coordinates of the pressed text,
    // which goes on getting the moves while the button is down.
    const QPoint above = last.mapFrom(list().viewport(), QPoint(40, -30));
    QTest::mouseMove(&last, above);
    // Each turn moves the test's clock on by 16 ms, and the pointer stays still. The bound of 400
    // turns, 6.4 s on that clock, ends the loop if the list stops short of the top.
    for (int tick = 0; tick < 400 && scrollBar().value() > 0; ++tick)
        m_clock.advance(16ms);
    EXPECT_EQ(scrollBar().value(), 0);
    // The row the drag began on left the view, yet still holds the pointer.
    const QString expected = rowTexts().join('\n');
    QTest::mouseRelease(&last, Qt::LeftButton, Qt::NoModifier, above);
    EXPECT_EQ(list().selectedText(), expected);
    settle();
    m_clock.advance(1s);
    // Once the button is released, the row has no more reason to stay shown outside the view, and
    // it is hidden in the time that was just let pass.
    EXPECT_FALSE(last.isVisible());
}

TEST_F(MessageSelectionTest, AnIncomingMessageLeavesTheSelectionAndAClickElsewhereClearsIt)
{
    seedMessages(5);
    openChat();
    drag(textOf("消息 2"), start(textOf("消息 2")), textOf("消息 3"), end(textOf("消息 3")));
    ASSERT_EQ(list().selectedText(), "消息 2\n消息 3");
    postFromBob("新消息");
    waitUntil([this] { return rowTexts().contains("新消息"); });
    settle();
    EXPECT_EQ(list().selectedText(), "消息 2\n消息 3");

    QTest::mouseClick(&textOf("消息 5"), Qt::LeftButton, Qt::NoModifier, start(textOf("消息 5")));
    settle();
    EXPECT_EQ(list().selectedText(), "");

    // The scroll bar takes its presses as ever.
    drag(textOf("消息 2"), start(textOf("消息 2")), textOf("消息 3"), end(textOf("消息 3")));
    QScrollBar *bar = list().verticalScrollBar();
    // The press lands near the bottom of the bar. A press on a text clears the selection, but one
    // here must not.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 2));
    settle();
    EXPECT_EQ(list().selectedText(), "消息 2\n消息 3");
}

// Covers the two menus: that of a message, which copies the selection made across rows, and that
// of the list itself, which must stay away while the first is open.
TEST_F(MessageSelectionTest, TheOptionsCopyTheSelectionAndWhileOpenTheListOffersNoMenu)
{
    seedMessages(5);
    openChat();
    drag(textOf("消息 2"), start(textOf("消息 2")), textOf("消息 4"), end(textOf("消息 4")));
    rightClick(rowWithText("消息 3"));
    choose(MessageOptions::kCopySelectionLabel);
    EXPECT_EQ(m_platform.clipboard->copiedText, "消息 2\n消息 3\n消息 4");

    rightClick(rowWithText("消息 3"));
    Entry *options = top();
    ASSERT_TRUE(page().messageOptions().isOpen());
    contextMenuOnList(QPoint(4, 4));
    // The same entry is still on top, so the request opened nothing over it.
    EXPECT_EQ(top(), options);
    options->finish();
    waitUntil([this] { return !page().messageOptions().isOpen(); });
    settle();

    contextMenuOnList(QPoint(4, 4));
    auto *menu = qobject_cast<Menu *>(top());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items().size(), 2);
    choose("全选");
    EXPECT_EQ(list().selectedText(), rowTexts().join('\n'));
}

TEST_F(MessageSelectionTest, WhilePickingMessagesToForwardAPressOnATextTicksItsMessage)
{
    seedMessages(5);
    openChat();
    drag(textOf("消息 1"), start(textOf("消息 1")), textOf("消息 2"), end(textOf("消息 2")));
    rightClick(rowWithText("消息 2"));
    choose(MessageOptions::kMultiLabel);
    // Choosing "多选" ticks the message it was chosen on and drops the text selection, as presses
    // now serve to pick messages.
    ASSERT_EQ(page().mergeSelection().count(), 1);
    EXPECT_EQ(list().selectedText(), "");
    drag(textOf("消息 3"), start(textOf("消息 3")), textOf("消息 4"), end(textOf("消息 4")));
    EXPECT_EQ(list().selectedText(), "");
    QTest::mouseClick(&textOf("消息 5"), Qt::LeftButton, Qt::NoModifier, start(textOf("消息 5")));
    settle();
    // One from the menu and one from the click make two, so the drag from "消息 3" to "消息 4" ticked
    // neither of them.
    EXPECT_EQ(page().mergeSelection().count(), 2);
    EXPECT_EQ(list().selectedText(), "");
}

// The secret stands between two plain messages, so each drag passes over it. While masked it
// leaves no trace in the copied text, not even an empty line.
TEST_F(MessageSelectionTest, ASecretJoinsTheSelectionOnlyWhileShown)
{
    domain().conversations().post(m_directId, m_bobId, "text", {{"text", "之前"}});
    domain().conversations().post(m_directId, m_bobId, "secret", {{"text", "hunter2"}});
    domain().conversations().post(m_directId, m_bobId, "text", {{"text", "之后"}});
    openChat();
    drag(textOf("之前"), start(textOf("之前")), textOf("之后"), end(textOf("之后")));
    EXPECT_EQ(list().selectedText(), "之前\n之后");

    auto *reveal = list().viewport()->findChild<QWidget *>("secret-reveal");
    ASSERT_TRUE(reveal);
    QTest::mouseClick(reveal, Qt::LeftButton);
    settle();
    // The drag is repeated so that the selection is made with the secret in view. For the masking
    // below there is no new drag: the existing selection itself has to change.
    drag(textOf("之前"), start(textOf("之前")), textOf("之后"), end(textOf("之后")));
    EXPECT_EQ(list().selectedText(), "之前\nhunter2\n之后");
    // Masked again, it leaves the selection at once.
    QTest::mouseClick(reveal, Qt::LeftButton);
    settle();
    EXPECT_EQ(list().selectedText(), "之前\n之后");
}

} // namespace dravik::test
