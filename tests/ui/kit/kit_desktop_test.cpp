// The navigator's focus and keyboard handling in a real window, under a window manager.

#include "support/wait.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page.h"
#include "ui/kit/text_field.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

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
    waitUntil([&] { return QApplication::activeWindow() == &window; });
    account->setFocus();
    waitUntil([&] { return QApplication::focusWidget() == account->input(); });

    const auto answer = askText(*root, "群名称", {.initial = "旧名"});
    auto *field = window.findChild<TextField *>("text-dialog-field");
    ASSERT_NE(field, nullptr);
    waitUntil([&] { return QApplication::focusWidget() == field->input(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), " v2 ");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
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

} // namespace
} // namespace dravik::test
