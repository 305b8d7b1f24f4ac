// The navigator's focus and keyboard handling in a real window, under a window manager.

#include "support/wait.h"
#include "ui/kit/button.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"
#include "ui/kit/tile.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace dravik::test {
namespace {

TEST(KitOnADesktop, TheKeyboardReachesTheTopEntryAndComesBack)
{
    theme::apply(*qApp);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    auto *root = new Page;
    auto *account = new TextField("账号");
    root->setBody(account);
    navigator->open(root);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    // Activation is up to the window manager and arrives later; until then the application has no
    // focus widget to type into.
    waitUntil([&] { return QApplication::activeWindow() == &window; });
    account->setFocus();
    waitUntil([&] { return QApplication::focusWidget() == account->input(); });

    // The dialog's field is looked up right after this call, so askText has to build the dialog
    // before it returns, not when its answer is awaited.
    const auto answer = askText(*root, "群名称", {.initial = "旧名"});
    auto *field = window.findChild<TextField *>("text-dialog-field");
    ASSERT_NE(field, nullptr);
    waitUntil([&] { return QApplication::focusWidget() == field->input(); });
    // End drops any selection and puts the cursor last, so the typing appends to "旧名". The field
    // then holds "旧名 v2 ", and the answer is expected without the trailing space.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), " v2 ");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    // Return in the field must leave the question open; the answer comes from the button pressed
    // with Space below.
    EXPECT_FALSE(answer.done());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // past "取消", onto "确定"
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(wait(answer), std::optional<QString>("旧名 v2"));
    waitUntil([&] { return QApplication::focusWidget() == account->input(); });

    const auto escaped = confirm(*root, "隐藏会话", "只在本机隐藏。");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(wait(escaped));
}

// The reasons of the focus a widget was given, in order.
class FocusReasons : public QObject {
public:
    QList<Qt::FocusReason> reasons;

    // Returning false lets the event go on to the watched widget, so recording does not change how
    // focus behaves.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            reasons.append(static_cast<QFocusEvent *>(event)->reason());
        return false;
    }
};

TEST(KitOnADesktop, AClosedDialogGivesTheFocusBackWithoutAKeyboardRing)
{
    theme::apply(*qApp);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *navigator = new Navigator(&window);
    layout->addWidget(navigator);
    auto *root = new Page;
    auto *send = new Button("发送");
    root->setBody(send);
    navigator->open(root);
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    waitUntil([&] { return QApplication::activeWindow() == &window; });
    FocusReasons focus;
    send->installEventFilter(&focus);
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(send->hasFocus());

    // Closed by Escape, and answered by a click on "确定".
    for (const bool escaped : {true, false}) {
        const auto asked = confirm(*root, "隐藏会话", "只在本机隐藏。");
        // Focus has to leave the button first, or the wait for its return below would succeed at
        // once on the old focus.
        waitUntil([&] { return !send->hasFocus(); });
        if (escaped) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            for (Button *button : window.findChildren<Button *>())
                if (button->label() == "确定")
                    QTest::mouseClick(button, Qt::LeftButton);
        }
        // Escape answers false and the click on "确定" answers true, hence the negation.
        EXPECT_EQ(wait(asked), !escaped);
        waitUntil([&] { return send->hasFocus(); });
        settle();
        // The list also holds the reason from the opening click and, in the second round, that of
        // the first return, so the last entry is the one that counts.
        EXPECT_EQ(focus.reasons.last(), Qt::OtherFocusReason) << "a Tab would have drawn the ring";
    }
}

TEST(KitOnADesktop, AWheelTurnUnderAStillPointerMovesTheHoverWithTheRows)
{
    theme::apply(*qApp);
    auto *column = new QWidget;
    auto *rows = new QVBoxLayout(column);
    QList<Tile *> tiles;
    for (int row = 0; row < 30; ++row)
        rows->addWidget(tiles.emplace_back(new Tile(QString("第 %1 行").arg(row))));
    ScrollPane pane(column);
    pane.resize(400, 300);
    pane.show();
    waitUntil([&] { return pane.windowHandle() && pane.windowHandle()->isExposed(); });

    // Moves the real pointer, so the window has to be exposed by now for the row to be entered.
    QCursor::setPos(tiles[0]->mapToGlobal(tiles[0]->rect().center()));
    waitUntil([&] { return tiles[0]->underMouse(); });
    // Scrolls by the distance between rows 0 and 3, which puts row 3 exactly where row 0 was. With
    // rows 60 pixels apart that is 180. The pointer itself does not move, so the hover has to
    // follow from the scroll.
    pane.verticalScrollBar()->setValue(tiles[3]->y() - tiles[0]->y());
    settle();
    EXPECT_FALSE(tiles[0]->underMouse()) << "the row that went away";
    EXPECT_TRUE(tiles[3]->underMouse()) << "the row now under the pointer";
}

} // namespace
} // namespace dravik::test
