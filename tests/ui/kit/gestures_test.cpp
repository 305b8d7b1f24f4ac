/*
 * Plays mouse input on a long-pressable tile, a swipeable row and a pull-to-refresh list, then
 * checks the signals, offsets and callbacks that follow. Each test builds its widget, puts it in
 * the fixture's root page and settles, so that the geometry it aims at is laid out. Swipes and
 * pulls go through one drag helper, while the long press runs on a hand-driven clock. Confirmer
 * and Refresher stand in for the asynchronous work: each counts its calls and stays suspended
 * until the test completes it.
 */
#include "kit_fixture.h"

#include "support/manual_clock.h"
#include "support/wait.h"
#include "ui/kit/gestures.h"
#include "ui/kit/tile.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace dravik::test {
namespace {

using GesturesTest = KitTest;

// Drags with the left button held, in steps, as a hand would. Each step is given where the pointer is in the
// window, so a widget that moves along with the drag (a swiped row) sees the pointer where a hand would put it.
void drag(QWidget *widget, QPoint from, QPoint by)
{
    QWidget *window = widget->window();
    const QPoint start = widget->mapTo(window, from);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int kSteps = 6;
    // Multiplying before dividing keeps rounding from adding up: for a drag of -100 the first step
    // is at -17 and the sixth at exactly -100, where the release follows.
    for (int step = 1; step <= kSteps; ++step)
        QTest::mouseMove(widget, widget->mapFrom(window, start + by * step / kSteps));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->mapFrom(window, start + by));
    settle();
}

TEST_F(GesturesTest, ALongPressIsNoClickAndMovingCancelsIt)
{
    ManualClock clock;
    auto *tile = new Tile("产品研发群", "李娜：下午三点评审");
    auto *body = new QWidget;
    (new QVBoxLayout(body))->addWidget(tile);
    m_root->setBody(body);
    settle();
    QSignalSpy clicks(tile, &Tile::clicked);
    QSignalSpy longPresses(tile, &Tile::longPressed);
    const QPoint middle = tile->rect().center();

    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, middle);
    // One millisecond short of the hold nothing may fire; the next one reaches kHoldFor exactly
    // and must fire while the button is still down.
    clock.advance(LongPress::kHoldFor - 1ms);
    EXPECT_EQ(longPresses.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(longPresses.count(), 1);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(clicks.count(), 0);

    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, middle);
    // Four pixels beyond the slack, so the hold is cancelled. The count below stays at 1 because
    // it still includes the first press.
    QTest::mouseMove(tile, middle + QPoint(LongPress::kSlackPixels + 4, 0));
    clock.advance(LongPress::kHoldFor * 2);
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(longPresses.count(), 1);

    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, middle);
    // A press that wandered off is a drag, not a click, even when it comes back.
    EXPECT_EQ(clicks.count(), 1);
}

class Confirmer : public QObject {
public:
    Completer<bool> answer;
    int asked = 0;

    Task<bool> ask()
    {
        ++asked;
        co_return co_await answer.task();
    }
};

TEST_F(GesturesTest, ASwipeFromEndToStartAsksAndGoesOrComesBack)
{
    auto *tile = new Tile("王芳", "好的");
    auto *swipe = new SwipeAway(tile, Icon("eye-off-outline"));
    swipe->setObjectName("hide-conversation-c1");
    auto *body = new QWidget;
    (new QVBoxLayout(body))->addWidget(swipe);
    m_root->setBody(body);
    settle();
    Confirmer confirmer;
    swipe->setConfirmation([&confirmer] { return confirmer.ask(); });
    QSignalSpy clicks(tile, &Tile::clicked);
    QSignalSpy dismissed(swipe, &SwipeAway::dismissed);
    // Ten pixels inside the right edge, which leaves room to travel left: on a tile 400 wide, half
    // a width runs from 390 to 190.
    const QPoint right(tile->width() - 10, tile->height() / 2);

    // Too short a swipe springs back without asking; so does one to the right.
    drag(tile, right, QPoint(-tile->width() / 5, 0));
    drag(tile, QPoint(10, tile->height() / 2), QPoint(tile->width() / 2, 0));
    EXPECT_EQ(confirmer.asked, 0);
    EXPECT_EQ(swipe->offset(), 0);

    drag(tile, right, QPoint(-tile->width() / 2, 0));
    EXPECT_EQ(confirmer.asked, 1);
    // With the question still open, the row waits a full width out; the answer decides whether it
    // returns to 0 or is dismissed.
    EXPECT_EQ(swipe->offset(), -swipe->width());
    confirmer.answer.complete(false);
    settle();
    EXPECT_EQ(swipe->offset(), 0);
    EXPECT_EQ(dismissed.count(), 0);

    // The old completer already holds false, so the second question needs a fresh one to wait on.
    confirmer.answer = {};
    drag(tile, right, QPoint(-tile->width() / 2, 0));
    confirmer.answer.complete(true);
    settle();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(swipe->isDismissed());
    EXPECT_EQ(clicks.count(), 0);
}

class Refresher : public QObject {
public:
    Completer<> done;
    int runs = 0;

    Task<> refresh()
    {
        ++runs;
        co_await done.task();
    }
};

TEST_F(GesturesTest, PullingTheListDownFromItsTopRefreshesItOnce)
{
    auto *list = new QListWidget;
    for (int row = 0; row < 100; ++row)
        list->addItem("会话 " + QString::number(row));
    m_root->setBody(list);
    settle();
    Refresher refresher;
    auto *pull = new PullToRefresh(*list, [&refresher] { return refresher.refresh(); });
    QWidget *viewport = list->viewport();
    const QPoint top(viewport->width() / 2, 20);
    // Dividing by the resistance turns the threshold into pointer travel, and the extra 10 covers
    // the truncation. With a threshold of 60 and a resistance of 0.5, that would be 130 pixels,
    // and the short drag below 43.
    const int enough = static_cast<int>(PullToRefresh::kThresholdPixels / PullToRefresh::kResistance) + 10;

    drag(viewport, top, QPoint(0, enough / 3));
    EXPECT_EQ(refresher.runs, 0);
    EXPECT_EQ(pull->pulled(), 0);

    // Away from the top, the same drag scrolls nothing into a refresh.
    list->scrollToBottom();
    drag(viewport, top, QPoint(0, enough));
    EXPECT_EQ(refresher.runs, 0);
    list->scrollToTop();

    drag(viewport, top, QPoint(0, enough));
    EXPECT_EQ(refresher.runs, 1);
    EXPECT_TRUE(pull->isRefreshing());
    // The first run is still suspended on its completer, so a second full pull must not start
    // another.
    drag(viewport, top, QPoint(0, enough));
    EXPECT_EQ(refresher.runs, 1);

    refresher.done.complete();
    settle();
    EXPECT_FALSE(pull->isRefreshing());
    EXPECT_EQ(pull->pulled(), 0);
    drag(viewport, top, QPoint(0, enough));
    EXPECT_EQ(refresher.runs, 2);
    refresher.done = {};
}

} // namespace
} // namespace dravik::test
