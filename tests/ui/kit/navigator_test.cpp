/*
 * Drives the navigator and what is opened on it (pages, dialogs, sheets and menus) by clicks and
 * keys, and checks how each of them ends. Opening one hands back a task at once; the test then
 * acts as the user and reads the result with wait, or asks done whether the entry is still up. A
 * test starts with m_root as the only entry, so entry lists and the top are compared with it.
 * Widgets are looked up by object name in the whole window, which is why one dialog is ended
 * before the next with the same names is opened.
 */
#include "kit_fixture.h"

#include "support/wait.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/dialog.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/sheet.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile_list.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace dravik::test {
namespace {

using NavigatorTest = KitTest;

TEST_F(NavigatorTest, ConfirmEndsWithWhatTheUserChose)
{
    // The dialog is already up when confirm returns, as its button is looked up with no wait in
    // between; only the answer is still to come.
    const auto pressed = confirm(*m_root, "删除成员", "确定要删除吗？");
    click(find("dialog-confirm"));
    EXPECT_TRUE(wait(pressed));

    const auto cancelled = confirm(*m_root, "删除成员", "确定要删除吗？");
    click(find("dialog-cancel"));
    EXPECT_FALSE(wait(cancelled));

    const auto escaped = confirm(*m_root, "删除成员", "确定要删除吗？");
    press(Qt::Key_Escape);
    EXPECT_FALSE(wait(escaped));

    // A click on the dimmed page beside the dialog.
    const auto outside = confirm(*m_root, "删除成员", "确定要删除吗？");
    // The dialog's parent is the layer that covers the page, so a click near that layer's corner
    // lands beside the dialog.
    QWidget *layer = find("confirm-dialog")->parentWidget();
    QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(wait(outside));
    // None of the four dialogs has left an entry behind.
    EXPECT_EQ(m_navigator->entries(), QList<Entry *>{m_root});
}

// An action that the test can hold: a run stays at done until the test completes or fails it, so
// the dialog can be examined while the action is under way.
class Deleter : public QObject {
public:
    Completer<> done;
    int runs = 0;

    Task<> remove()
    {
        // Counted before the wait, so a run that is still held shows as well.
        ++runs;
        co_await done.task();
    }
};

TEST_F(NavigatorTest, AConfirmationWithAnActionStaysOpenUntilTheActionSucceeds)
{
    // The action refers to this object, so it is declared before the task and outlives it.
    Deleter deleter;
    const auto removed =
        confirm(*m_root, "删除成员", "删除后无法恢复。",
                {.confirmLabel = "删除", .destructive = true, .closesOnClickOutside = false, .action = [&deleter] {
                     return deleter.remove();
                 }});
    auto *accept = find<Button>("dialog-confirm");
    auto *cancel = find<Button>("dialog-cancel");
    QWidget *layer = find("confirm-dialog")->parentWidget();
    // The click that cancels a plain confirmation must do nothing here, since closesOnClickOutside
    // is off. settle gives a wrong close the time to show.
    QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    settle();
    EXPECT_FALSE(removed.done());

    // While the action is held the dialog can't be left: the confirm button is busy, Cancel is
    // disabled and Escape is ignored.
    click(accept);
    EXPECT_EQ(deleter.runs, 1);
    EXPECT_TRUE(accept->isBusy());
    EXPECT_FALSE(cancel->isEnabled());
    press(Qt::Key_Escape);
    EXPECT_FALSE(removed.done());

    // A failed action keeps the dialog up with the exception's message as the error, and frees
    // both buttons so that the user can try again or give up.
    deleter.done.fail(ApiException(403, "forbidden", "没有权限"));
    settle();
    EXPECT_FALSE(removed.done());
    EXPECT_EQ(find<Label>("dialog-error")->text(), "没有权限");
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(accept->isBusy());

    // remove awaits whichever completer is here when it runs, so the failed one is replaced before
    // the second click.
    deleter.done = {};
    click(accept);
    deleter.done.complete();
    EXPECT_TRUE(wait(removed));
    EXPECT_EQ(deleter.runs, 2);

    // Cancelled, it runs nothing.
    const auto kept =
        confirm(*m_root, "删除成员", "删除后无法恢复。", {.action = [&deleter] { return deleter.remove(); }});
    press(Qt::Key_Escape);
    EXPECT_FALSE(wait(kept));
    EXPECT_EQ(deleter.runs, 2);
}

TEST_F(NavigatorTest, AskTextGivesTheTrimmedTextAndEnterConfirmsNothing)
{
    const auto answer = askText(*m_root, "群名称", {.hint = "输入群名称", .initial = "旧名"});
    auto *field = find<TextField>("text-dialog-field");
    ASSERT_NE(field, nullptr);
    // The focus is in the field's inner input from the start, so the user can type without a
    // click.
    EXPECT_EQ(QApplication::focusWidget(), field->input());
    EXPECT_EQ(field->input()->placeholderText(), "输入群名称");

    // Selected first, so that typing replaces "旧名" instead of adding to it.
    field->input()->selectAll();
    type("  新的群  ");
    // Return leaves the answer open; the confirm button is what gives it, with the spaces on both
    // sides cut off.
    press(Qt::Key_Return);
    EXPECT_FALSE(answer.done());
    click(find("dialog-confirm"));
    EXPECT_EQ(wait(answer), std::optional<QString>("新的群"));

    // Confirming an emptied field gives an empty string, while cancelling gives nullopt, so a
    // caller can tell a cleared name from no answer.
    const auto emptied = askText(*m_root, "群名称", {.initial = "旧名"});
    find<TextField>("text-dialog-field")->input()->clear();
    click(find("dialog-confirm"));
    EXPECT_EQ(wait(emptied), std::optional<QString>(""));

    const auto cancelled = askText(*m_root, "群名称");
    click(find("dialog-cancel"));
    EXPECT_EQ(wait(cancelled), std::nullopt);
}

TEST_F(NavigatorTest, AskTextOnSeveralLinesGrowsFromThreeToEightLines)
{
    const auto answer = askText(*m_root, "说明", {.multiline = true});
    auto *area = find<TextArea>("text-dialog-field");
    ASSERT_NE(area, nullptr);
    // Three lines are shown even while the area is empty; that height is kept to compare with once
    // it has grown.
    EXPECT_EQ(area->visibleLines(), 3);
    const int threeLinesHigh = area->height();

    // Four lines of text, each ended by Return, leave the cursor on an empty fifth line, so five
    // lines are visible.
    for (int line = 1; line < 5; ++line) {
        type("第" + QString::number(line) + "行");
        press(Qt::Key_Return);
    }
    EXPECT_EQ(area->visibleLines(), 5);
    EXPECT_GT(area->height(), threeLinesHigh);
    // Seven more Returns make 5 + 7 = 12 lines, but the area stops growing at eight.
    for (int line = 5; line < 12; ++line)
        press(Qt::Key_Return);
    EXPECT_EQ(area->visibleLines(), 8);
    EXPECT_FALSE(answer.done());

    click(find("dialog-confirm"));
    EXPECT_TRUE(wait(answer)->startsWith("第1行\n第2行"));

    // Escape still closes it while the many-line field has the focus.
    const auto escaped = askText(*m_root, "说明", {.initial = "草稿", .multiline = true});
    press(Qt::Key_Escape);
    EXPECT_EQ(wait(escaped), std::nullopt);
}

TEST_F(NavigatorTest, ASheetRisesFromTheBottomAndClosesLikeADialog)
{
    auto *sheet = new Sheet("选择部门");
    auto *choice = new Button("研发中心", Button::Kind::Text);
    sheet->setContent(choice);
    // The value given to finish becomes the result of the task that open returned. With the sheet
    // as context object, the connection ends with the sheet.
    QObject::connect(choice, &QAbstractButton::clicked, sheet, [sheet] { sheet->finish("d1"); });
    const auto picked = m_navigator->open(sheet);
    // geometry is given in the parent's coordinates, so the two bottoms compare directly: the
    // sheet ends on its parent's last row.
    EXPECT_EQ(sheet->geometry().bottom(), sheet->parentWidget()->rect().bottom());
    EXPECT_EQ(QApplication::focusWidget(), choice);
    press(Qt::Key_Return);
    EXPECT_EQ(wait(picked), QVariant("d1"));

    auto *unclosable = new Sheet("正在保存");
    unclosable->setContent(new Label("请稍候"));
    // Neither Escape nor a click outside ends an entry that isn't closable; finish, called by the
    // code that opened it, still does.
    unclosable->setClosable(false);
    const auto saving = m_navigator->open(unclosable);
    press(Qt::Key_Escape);
    QTest::mouseClick(unclosable->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    settle();
    EXPECT_FALSE(saving.done());
    unclosable->finish();
    // finish without a value gives an invalid QVariant, the same result as when the user closes an
    // entry.
    EXPECT_FALSE(wait(saving).isValid());
}

TEST_F(NavigatorTest, PagesArePushedReplacedAndLeftByEscapeOrBack)
{
    auto *settings = new Page("设置");
    const auto left = m_navigator->open(settings);
    EXPECT_EQ(m_navigator->top(), settings);
    EXPECT_FALSE(m_root->isVisible());

    auto *details = new Page("详情");
    // The replaced page ends with no result and the new one takes its place, so the list is still
    // two long.
    const auto shown = m_navigator->replace(details);
    EXPECT_FALSE(wait(left).isValid());
    EXPECT_EQ(m_navigator->entries(), (QList<Entry *>{m_root, details}));

    details->setClosable(false); // its focused back button is now disabled
    settle();
    // The key goes to wherever the focus is after the back button was disabled, and must not leave
    // the page from there.
    press(Qt::Key_Escape);
    EXPECT_FALSE(shown.done());
    details->setClosable(true);
    click(details->findChild<QWidget *>("page-back"));
    EXPECT_FALSE(wait(shown).isValid());

    // A page opens with the focus in its body, not on its back button; Escape leaves it from a list too.
    auto *withList = new Page("成员");
    auto *list = new TileList;
    withList->setBody(list);
    const auto listed = m_navigator->push(withList);
    EXPECT_EQ(QApplication::focusWidget(), list);
    // Return reaches the list, which is empty, and must not act as a press on the back button.
    press(Qt::Key_Return);
    EXPECT_FALSE(listed.done());
    press(Qt::Key_Escape);
    EXPECT_FALSE(wait(listed).isValid());

    // A page ends with a result; the first page stays, Escape or not.
    const auto member = m_navigator->push(new Page("成员详情"));
    // pop hands its argument to the top page as the result and tells whether a page was left; with
    // only the first page standing it returns false.
    EXPECT_TRUE(m_navigator->pop(true));
    EXPECT_EQ(wait(member), QVariant(true));
    EXPECT_FALSE(m_navigator->pop());
    press(Qt::Key_Escape);
    EXPECT_EQ(m_navigator->top(), m_root);
    EXPECT_TRUE(m_root->isVisible());
}

TEST_F(NavigatorTest, TheFirstPageIsReplacedUnderWhatStandsAboveIt)
{
    // A QPointer turns null when its object is deleted, which shows that the replaced page is
    // really destroyed. After that m_root is dangling, so the rest of the test uses signIn and
    // home.
    const QPointer<Page> first(m_root);
    auto *dialog = new Dialog("改名");
    dialog->addButton("取消", Button::Kind::Secondary, {});
    const auto closed = m_navigator->open(dialog);

    // Under a dialog the new first page waits unseen, and the dialog keeps the keyboard.
    auto *signIn = new Page;
    auto *account = new TextField("账号");
    signIn->setBody(account);
    const auto signedIn = m_navigator->replaceFirst(signIn);
    settle();
    EXPECT_FALSE(first);
    EXPECT_EQ(m_navigator->entries(), (QList<Entry *>{signIn, dialog}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    press(Qt::Key_Escape);
    EXPECT_FALSE(wait(closed).isValid());
    // The focus that was held back while the dialog stood above now goes to the new page's field.
    EXPECT_TRUE(signIn->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), account->input());

    // On top, the new first page is shown at once with the focus; the one it replaces ends with no result.
    auto *home = new Page;
    const auto atHome = m_navigator->replaceFirst(home);
    EXPECT_FALSE(wait(signedIn).isValid());
    settle();
    EXPECT_EQ(m_navigator->entries(), QList<Entry *>{home});
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(m_navigator->topPage(), home);
    EXPECT_FALSE(atHome.done());
    // The new first page can't be left by Escape either.
    press(Qt::Key_Escape);
    EXPECT_EQ(m_navigator->top(), home);
}

TEST_F(NavigatorTest, TheFocusStaysInTheTopEntryAndComesBackAfterIt)
{
    auto *before = new TextField("账号");
    m_root->setBody(before);
    // Focusing the field passes the focus to its inner input, which is why the checks compare with
    // input().
    before->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), before->input());

    auto *dialog = new Dialog("改名");
    auto *name = new TextField("名称");
    dialog->setContent(name);
    dialog->addButton("取消", Button::Kind::Secondary, {});
    const auto closed = m_navigator->open(dialog);
    EXPECT_EQ(QApplication::focusWidget(), name->input());

    // Whatever lies under the dialog can't take the focus, by Tab or otherwise.
    before->input()->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), name->input());
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));

    press(Qt::Key_Escape);
    EXPECT_FALSE(wait(closed).isValid());
    EXPECT_EQ(QApplication::focusWidget(), before->input());
}

TEST_F(NavigatorTest, AMenuIsChosenByKeyboardOrPointerAndClosedByAClickOutside)
{
    // The task gives the chosen item's value, not its text. The disabled item stands in the middle
    // so that the keys have to step over it.
    const QList<MenuItem> items = {{.value = "rename", .text = "重命名"},
                                   {.value = "off", .text = "不可用", .enabled = false},
                                   {.value = "hide", .text = "隐藏会话（仅本机）", .destructive = true}};
    // openMenu is given a global point, so the page's own point is mapped first.
    const QPoint at = m_root->mapToGlobal(QPoint(100, 100));

    const auto byKeys = openMenu(*m_root, at, items);
    press(Qt::Key_Tab);
    press(Qt::Key_Down); // past the disabled entry
    press(Qt::Key_Return);
    EXPECT_EQ(wait(byKeys), std::optional<QString>("hide"));

    const auto byPointer = openMenu(*m_root, at, items);
    auto *menu = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(menu, nullptr);
    // The menu covers the spot 12 pixels right of and below the point it was opened at. The point
    // is mapped into the parent because geometry is in the parent's coordinates.
    EXPECT_TRUE(menu->geometry().contains(menu->parentWidget()->mapFromGlobal(at) + QPoint(12, 12)));
    // A click on the disabled item neither chooses it nor closes the menu, so the same menu can
    // still take the next click.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->itemRect(1).center());
    settle();
    EXPECT_FALSE(byPointer.done());
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->itemRect(0).center());
    EXPECT_EQ(wait(byPointer), std::optional<QString>("rename"));

    const auto outside = openMenu(*m_root, at, items);
    // The point has to be clear of the menu, which was opened at (100, 100) on the page.
    QTest::mouseClick(m_navigator->top()->parentWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
    EXPECT_EQ(wait(outside), std::nullopt);
}

TEST_F(NavigatorTest, ADialogWidensALittleRatherThanLeaveOneCharacterOnALineOfItsOwn)
{
    const int textWidth = Dialog::kPreferredWidth - 2 * Dialog::kPadding;
    // Has to wrap in the same text style as the dialog's own text, or the heights would say
    // nothing about the dialog.
    Label measure({}, theme::TextStyle::Body);
    measure.setWrapping(true);
    // Gives a height, not a count; equal heights stand for equally many lines.
    const auto linesOf = [&](const QString &text, int width) {
        measure.setText(text);
        return measure.heightForWidth(width);
    };
    // The shortest run of one character that no longer fits on one line: its last character stands alone.
    QString orphaned = "字";
    const int oneLine = linesOf(orphaned, textWidth);
    while (linesOf(orphaned, textWidth) == oneLine)
        orphaned += "字";
    // The dialog's size hint includes the shadow on both sides of the card.
    const int preferred = Dialog::kPreferredWidth + 2 * kCardShadow;

    struct Case {
        QString text;
        bool widened;
    };
    // If 20 characters fit on a line, orphaned holds 21 and needs widening. The second case holds
    // 20 and fits; the third holds 21 * 3 / 2 = 31, which leaves 11 on the second line, enough not
    // to widen for.
    const QList<Case> cases{{orphaned, true},
                            {orphaned.left(orphaned.size() - 1), false},
                            {orphaned.repeated(2).left(orphaned.size() * 3 / 2), false},
                            {"确定要删除吗？", false}};
    for (const auto &[text, widened] : cases) {
        Dialog dialog("提示");
        dialog.setText(text);
        const int width = dialog.sizeHint().width();
        SCOPED_TRACE(text.size());
        if (!widened) {
            EXPECT_EQ(width, preferred);
            continue;
        }
        EXPECT_GT(width, preferred);
        EXPECT_LE(width, preferred + 2 * theme::kBodySize);
        // Taking the shadow and padding off again gives the width left for the text, at which the
        // stray character must fit on the first line.
        EXPECT_EQ(linesOf(text, width - 2 * kCardShadow - 2 * Dialog::kPadding), oneLine);
    }
}

TEST_F(NavigatorTest, AnEntryDestroyedUnfinishedAbandonsItsAwaiter)
{
    auto *dialog = new Dialog("提示");
    const auto shown = m_navigator->open(dialog);
    // Deleted without finish, the dialog can give no result any more. Its task must fail with
    // Abandoned instead of waiting for ever, and the navigator must drop the entry.
    delete dialog;
    failure<Abandoned>(shown);
    EXPECT_EQ(m_navigator->top(), m_root);
}

} // namespace
} // namespace dravik::test
