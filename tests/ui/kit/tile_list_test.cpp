#include "kit_fixture.h"

#include "support/manual_clock.h"
#include "support/wait.h"
#include "ui/kit/gestures.h"
#include "ui/kit/tile_list.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace dravik::test {
namespace {

constexpr int kRows = 2000;

class TileListTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        for (int row = 0; row < kRows; ++row) {
            auto *item = new QStandardItem("会话 " + QString::number(row));
            item->setData("预览 " + QString::number(row), TileRole::Subtitle);
            item->setData("09:05", TileRole::Meta);
            item->setData(row % 120, TileRole::Badge);
            m_model.appendRow(item);
        }
        m_list = new TileList;
        m_list->setModel(&m_model);
        m_root->setBody(m_list);
        settle();
    }

    QPoint middleOf(int row) const { return m_list->visualRect(m_model.index(row, 0)).center(); }

    void swipe(int row, int by)
    {
        const QPoint from = middleOf(row) + QPoint(m_list->viewport()->width() / 2 - 20, 0);
        QTest::mousePress(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(m_list->viewport(), from + QPoint(by * step / 5, 0));
        QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(by, 0));
        settle();
    }

    QStandardItemModel m_model;
    TileList *m_list = nullptr;
};

class Confirmer : public QObject {
public:
    Completer<bool> answer;
    QList<int> asked;

    Task<bool> ask(QPersistentModelIndex row)
    {
        asked.append(row.row());
        co_return co_await answer.task();
    }
};

TEST_F(TileListTest, RowsAreChosenByClickOrKeyboardAndAskForMenus)
{
    QSignalSpy chosen(m_list, &TileList::chosen);
    QSignalSpy menus(m_list, &TileList::menuRequested);

    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(2));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().first().toModelIndex().row(), 2);

    m_list->setFocus();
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
    ManualClock clock;
    QSignalSpy chosen(m_list, &TileList::chosen);
    QSignalSpy longPressed(m_list, &TileList::longPressed);
    QTest::mousePress(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(5));
    clock.advance(LongPress::kHoldFor);
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, Qt::NoModifier, middleOf(5));
    settle();
    ASSERT_EQ(longPressed.count(), 1);
    EXPECT_EQ(longPressed.first().first().toModelIndex().row(), 5);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(TileListTest, ASwipedRowGoesOnlyWhenConfirmed)
{
    Confirmer confirmer;
    m_list->setSwipeAction(Icon("eye-off-outline"),
                           [&confirmer](QPersistentModelIndex row) { return confirmer.ask(std::move(row)); });
    QSignalSpy chosen(m_list, &TileList::chosen);
    QSignalSpy gone(m_list, &TileList::swipedAway);
    const int far = -m_list->viewport()->width() / 2;

    swipe(1, far / 4);
    EXPECT_TRUE(confirmer.asked.isEmpty());
    EXPECT_EQ(m_list->swipeOffset(), 0);

    swipe(1, far);
    EXPECT_EQ(confirmer.asked, QList<int>{1});
    EXPECT_EQ(m_list->swipeOffset(), -m_list->viewport()->width());
    confirmer.answer.complete(false);
    settle();
    EXPECT_EQ(m_list->swipeOffset(), 0);
    EXPECT_EQ(gone.count(), 0);

    confirmer.answer = {};
    swipe(2, far);
    confirmer.answer.complete(true);
    settle();
    ASSERT_EQ(gone.count(), 1);
    EXPECT_EQ(gone.first().first().toModelIndex().row(), 2);
    EXPECT_EQ(chosen.count(), 0);
}

} // namespace
} // namespace dravik::test
