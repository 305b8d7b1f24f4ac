/*
 * Checks which rows a list reads from its model, and which input counts as a choice, a long press,
 * a swipe or a pull. The fixture fills a model and makes the list the body of the first page;
 * middleOf turns a row into the point to press, so that row has to be in view. Signals are
 * recorded by spies, while a swipe's question goes to a Confirmer that holds it until the test
 * answers. After a gesture settle lets its effects happen before they are checked.
 */
#include "kit_fixture.h"

#include "support/manual_clock.h"
#include "support/wait.h"
#include "ui/kit/gestures.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile_list.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTest>
#include <QWheelEvent>

namespace dravik::test {
namespace {

// Far more rows than the window can show, so that there is something to scroll.
constexpr int kRows = 2000;

class TileListTest : public KitTest {
protected:
    void SetUp() override
    {
        // Comes first, as it sets up the window and the m_root that takes the list below.
        KitTest::SetUp();
        for (int row = 0; row < kRows; ++row) {
            auto *item = new QStandardItem("会话 " + QString::number(row));
            item->setData("预览 " + QString::number(row), TileRole::Subtitle);
            item->setData("09:05", TileRole::Meta);
            // Runs from 0 to 119 and starts over, so badges of one, two and three digits occur.
            item->setData(row % 120, TileRole::Badge);
            m_model.appendRow(item);
        }
        m_list = new TileList;
        m_list->setModel(&m_model);
        m_root->setBody(m_list);
        settle();
    }

    // visualRect answers in viewport coordinates, the ones in which the mouse events are sent to
    // the viewport.
    QPoint middleOf(int row) const { return m_list->visualRect(m_model.index(row, 0)).center(); }

    void swipe(int row, int by)
    {
        // Starts 20 pixels inside the right edge, which leaves room for a swipe to the left, where
        // by is negative.
        const QPoint from = middleOf(row) + QPoint(m_list->viewport()->width() / 2 - 20, 0);
        QTest::mousePress(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Moves in five steps instead of one jump, as a finger would: -100 gives -20, -40, -60,
        // -80 and -100. Multiplying before dividing makes the last step land on by exactly.
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(m_list->viewport(), from + QPoint(by * step / 5, 0));
        QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(by, 0));
        settle();
    }

    // Stays the fixture's own, since setModel does not take ownership of a model.
    QStandardItemModel m_model;
    TileList *m_list = nullptr;
};

// Answers for the user when a swipe asks: it notes the row and stays pending until answer is
// completed, so the list can be examined in between.
class Confirmer : public QObject {
public:
    Completer<bool> answer;
    QList<int> asked;

    // Takes the index by value, because the coroutine suspends and a reference might not outlast
    // the caller.
    Task<bool> ask(QPersistentModelIndex row)
    {
        asked.append(row.row());
        co_return co_await answer.task();
    }
};

// Counts which rows were asked for, to see that a long list costs only what is visible.
class CountingModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    // Mutable because data is const. Being a set, it counts a row once however many roles are
    // read.
    mutable QSet<int> rowsRead;

    QVariant data(const QModelIndex &index, int role) const override
    {
        rowsRead.insert(index.row());
        return QStringListModel::data(index, role);
    }
};

TEST_F(TileListTest, ALongListReadsOnlyTheRowsItShows)
{
    QStringList names;
    for (int row = 0; row < 5000; ++row)
        names.append("成员 " + QString::number(row));
    CountingModel members(names);
    auto *list = new TileList;
    list->setModel(&members);
    m_root->setBody(list);
    settle();
    // Paints at once, so that the reads made by painting are in the set before it is checked.
    list->viewport()->repaint();
    // The rows that fit, plus one cut off at each end: a viewport of 600 pixels with tiles of 60
    // would give 10 + 2 = 12.
    const int visible = list->viewport()->height() / theme::kTileHeight + 2;
    EXPECT_LE(members.rowsRead.size(), visible * 2);
    // A list that painted nothing would keep within the limit too; this rules that out.
    EXPECT_GT(members.rowsRead.size(), 0);

    // Cleared so that the jump to the end is counted by itself and the rows passed over would
    // show.
    members.rowsRead.clear();
    list->scrollToBottom();
    list->viewport()->repaint();
    EXPECT_TRUE(members.rowsRead.contains(4999));
    EXPECT_LE(members.rowsRead.size(), visible * 2);
}

TEST_F(TileListTest, RowsAreChosenByClickOrKeyboardAndAskForMenus)
{
    QSignalSpy chosen(m_list, &TileList::chosen);
    QSignalSpy menus(m_list, &TileList::menuRequested);

    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(2));
    ASSERT_EQ(chosen.count(), 1);
    // takeFirst also takes the signal out of the spy, so the next count is 1 again.
    EXPECT_EQ(chosen.takeFirst().first().toModelIndex().row(), 2);

    m_list->setFocus();
    // Down moves from row 3 to row 4 and Return chooses it. Moving the current row is no choice,
    // hence a single signal.
    m_list->setCurrentIndex(m_model.index(3, 0));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().first().toModelIndex().row(), 4);

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, middleOf(1), m_list->viewport()->mapToGlobal(middleOf(1)));
    QApplication::sendEvent(m_list->viewport(), &rightClick);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.first().first().toModelIndex().row(), 1);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(TileListTest, ALongPressOnARowIsNoChoice)
{
    // In place before the press, so that the hold is timed by this clock and the test need not
    // wait for real.
    ManualClock clock;
    QSignalSpy chosen(m_list, &TileList::chosen);
    QSignalSpy longPressed(m_list, &TileList::longPressed);
    QTest::mousePress(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(5));
    // Holding for exactly kHoldFor is enough, and the release that follows must not count as a
    // click.
    clock.advance(LongPress::kHoldFor);
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(5));
    settle();
    ASSERT_EQ(longPressed.count(), 1);
    EXPECT_EQ(longPressed.first().first().toModelIndex().row(), 5);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(TileListTest, ASlowPullOrSwipeIsNoLongPress)
{
    ManualClock clock;
    Confirmer confirmer;
    m_list->setSwipeAction(Icon("eye-off-outline"),
                           [&confirmer](QPersistentModelIndex row) { return confirmer.ask(std::move(row)); });
    Completer<> refreshed;
    // The test holds this task open, so that the refresh can be seen under way before refreshed is
    // completed.
    PullToRefresh pull(*m_list, [&refreshed] { return refreshed.task(); });
    QSignalSpy longPressed(m_list, &TileList::longPressed);
    QWidget *viewport = m_list->viewport();

    const QPoint top = middleOf(0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, top);
    // After 40 pixels the pointer rests for twice the hold time with the button down. It has left
    // its spot, so this is no long press, and moving on to 140 still completes the pull.
    QTest::mouseMove(viewport, top + QPoint(0, 40));
    clock.advance(LongPress::kHoldFor * 2);
    QTest::mouseMove(viewport, top + QPoint(0, 140));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, top + QPoint(0, 140));
    settle();
    EXPECT_TRUE(pull.isRefreshing());
    refreshed.complete();
    settle();

    // The same with a swipe: 60 pixels to the left, a long rest, then on to half the width, which
    // is far enough to ask.
    const QPoint right = middleOf(1) + QPoint(viewport->width() / 2 - 20, 0);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, right);
    QTest::mouseMove(viewport, right - QPoint(60, 0));
    clock.advance(LongPress::kHoldFor * 2);
    QTest::mouseMove(viewport, right - QPoint(viewport->width() / 2, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, right - QPoint(viewport->width() / 2, 0));
    settle();
    EXPECT_EQ(confirmer.asked, QList<int>{1});
    EXPECT_EQ(longPressed.count(), 0);
    // The question is still pending; answering it lets it end before the test does.
    confirmer.answer.complete(false);
}

TEST_F(TileListTest, ASwipedRowGoesOnlyWhenConfirmed)
{
    Confirmer confirmer;
    m_list->setSwipeAction(Icon("eye-off-outline"),
                           [&confirmer](QPersistentModelIndex row) { return confirmer.ask(std::move(row)); });
    QSignalSpy chosen(m_list, &TileList::chosen);
    QSignalSpy gone(m_list, &TileList::swipedAway);
    // With a viewport of 400 pixels this is -200, and the short swipe of far / 4 is -50, too
    // little to ask anything.
    const int far = -m_list->viewport()->width() / 2;

    swipe(1, far / 4);
    EXPECT_TRUE(confirmer.asked.isEmpty());
    EXPECT_EQ(m_list->swipeOffset(), 0);

    swipe(1, far);
    EXPECT_EQ(confirmer.asked, QList<int>{1});
    // While the question is open the row stays moved out by the full width, though the pointer
    // went only half as far. A no brings it back to 0.
    EXPECT_EQ(m_list->swipeOffset(), -m_list->viewport()->width());
    confirmer.answer.complete(false);
    settle();
    EXPECT_EQ(m_list->swipeOffset(), 0);
    EXPECT_EQ(gone.count(), 0);

    // The first completer has already given its no, so the second question needs a new one.
    confirmer.answer = {};
    swipe(2, far);
    confirmer.answer.complete(true);
    settle();
    ASSERT_EQ(gone.count(), 1);
    EXPECT_EQ(gone.first().first().toModelIndex().row(), 2);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(TileListTest, NarrowRowsStayCentredAndTheMarginsBesideThemScroll)
{
    constexpr int kNarrow = 200;
    m_list->setMaximumContentWidth(kNarrow);
    settle();
    // Leaves about 20 pixels or more on each side of the centred rows, so that x = 2 below lies in
    // the margin.
    ASSERT_GT(m_list->width(), kNarrow + 40);
    const QRect viewport = m_list->viewport()->geometry();
    EXPECT_LE(viewport.width(), kNarrow);
    // Compares the left margin with the right one; the scroll bar may take its width from one
    // side, which the tolerance allows for.
    EXPECT_NEAR(viewport.left(), m_list->width() - viewport.right(), 2 + m_list->verticalScrollBar()->width());

    const QPoint margin(2, m_list->height() / 2);
    // Sent to the list itself and not to its viewport, as the point lies beside the rows. A
    // negative vertical angle scrolls down.
    QWheelEvent wheel(margin, m_list->mapToGlobal(margin), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_list, &wheel);
    EXPECT_GT(m_list->verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace dravik::test
