/*
 * Drives the kit's widgets as a user would, by key, click, paste and input method, and checks what
 * they show and report. Most tests put widgets into the root page with setBody(), call settle() so
 * that layout and events are done, and then compare text, size, focus or signal counts. Menus open
 * on the navigator above the root page, so a test finds them with top() and knows they are gone
 * when top() is the root again. Choices come back as tasks, which stay pending until the menu
 * closes.
 */
#include "kit_fixture.h"

#include "support/wait.h"
#include "ui/kit/badge.h"
#include "ui/kit/banner.h"
#include "ui/kit/button.h"
#include "ui/kit/choice_field.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/label.h"
#include "ui/kit/menu.h"
#include "ui/kit/notice_bar.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text_field.h"
#include "ui/kit/tile.h"
#include "ui/kit/toggles.h"

#include "support/manual_clock.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace dravik::test {
namespace {

// Holds three traps in one string: a tag for rich text, an ampersand that Qt would take for a
// shortcut, and a "%2" that a later QString::arg() could replace.
constexpr auto kTrickyName = "<img src=x>&a %2";

using ControlsTest = KitTest;

// The layout makes the widgets children of the returned body, which has no parent until setBody()
// gets it. The stretch at the end takes the spare height, so the widgets aren't pulled taller than
// they want to be.
QWidget *column(std::initializer_list<QWidget *> widgets)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return body;
}

QString shownToolTip(QWidget *widget)
{
    // Sending the help event directly skips the hover delay. QToolTip holds one text for the whole
    // application, so callers hide the tip once they have read it.
    QHelpEvent help(QEvent::ToolTip, widget->rect().center(), widget->mapToGlobal(widget->rect().center()));
    QApplication::sendEvent(widget, &help);
    return QToolTip::text();
}

TEST_F(ControlsTest, OutsideTextShowsLiterallyEverywhere)
{
    auto *label = new Label(kTrickyName);
    auto *button = new Button(kTrickyName);
    auto *iconButton = new IconButton(Icon("refresh"), kTrickyName);
    auto *tile = new Tile(kTrickyName, kTrickyName);
    m_root->setBody(column({label, button, iconButton, tile}));
    settle();

    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), kTrickyName);
    EXPECT_EQ(button->label(), kTrickyName);
    EXPECT_EQ(button->accessibleName(), kTrickyName);
    EXPECT_EQ(tile->title(), kTrickyName);
    EXPECT_EQ(tile->accessibleName(), kTrickyName);

    // "&a" makes no shortcut.
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    // Had the label been read as a mnemonic, Alt+A would press the button and the spy would count
    // one click.
    QTest::keyClick(m_window.get(), Qt::Key_A, Qt::AltModifier);
    settle();
    EXPECT_EQ(clicks.count(), 0);

    // The tooltip is handed to Qt escaped, so it can't be read as a tag.
    EXPECT_EQ(iconButton->accessibleName(), kTrickyName);
    const QString tip = shownToolTip(iconButton);
    EXPECT_TRUE(tip.contains("&lt;img src=x&gt;&amp;a %2")) << tip.toStdString();
    EXPECT_FALSE(tip.contains("<img"));
    QToolTip::hideText();

    const auto chosen = openMenu(*m_root, m_root->mapToGlobal(QPoint(40, 40)), {{.value = "x", .text = kTrickyName}});
    auto *menu = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items().first().text, kTrickyName);
    // The same check for a menu item: a shortcut made from "&a" would choose it and finish the
    // task. Escape then ends the task with no value, which tells a dismissed menu from a choice.
    press(Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(chosen.done());
    press(Qt::Key_Escape);
    EXPECT_EQ(wait(chosen), std::nullopt);
}

TEST_F(ControlsTest, LongTextElidesInsteadOfWideningItsRow)
{
    // Thirty repeats of five characters make 150, far more than one line of the window holds. The
    // label must take the width it is given rather than ask for its whole text, and offer the full
    // text as a tooltip.
    auto *label = new Label(QString("很长的名字").repeated(30));
    auto *body = column({label});
    m_root->setBody(body);
    settle();
    EXPECT_LE(label->width(), m_window->width());
    EXPECT_TRUE(label->isElided());
    EXPECT_TRUE(shownToolTip(label).contains("很长的名字很长的名字"));
    QToolTip::hideText();
    // There is no settle() after this, so isElided() has to be right as soon as the text changes.
    label->setText("短");
    EXPECT_FALSE(label->isElided());

    // A name with a line break still takes one line.
    auto *tile = new Tile("第一行\n第二行", "预览");
    // A tile whose title has no break gives the height to compare with, so the check doesn't
    // depend on the font's size.
    const int oneLine = Tile("第一行", "预览").sizeHint().height();
    m_root->setBody(column({tile}));
    settle();
    EXPECT_EQ(tile->height(), oneLine);
    auto *title = tile->findChild<Label *>();
    // The tile's height alone could hide a squeezed title, so the label itself must be exactly one
    // font height tall.
    EXPECT_EQ(title->height(), title->fontMetrics().height());
}

TEST_F(ControlsTest, ABannerKeepsToTwoLinesAndOffersItsAction)
{
    auto *banner = new Banner;
    // Twelve repeats need more than two lines, so the limit is what sets the height. The checks
    // below leave one pixel for rounding either way: with a line spacing of 20 the label may be 39
    // to 41 pixels tall.
    banner->setText(QString("加载失败：服务暂时不可用，请稍后重试。").repeated(12));
    banner->setAction("重试");
    m_root->setBody(column({banner}));
    settle();
    QSignalSpy retried(banner, &Banner::actionPressed);
    const int line = banner->findChild<Label *>()->fontMetrics().lineSpacing();
    EXPECT_LE(banner->findChild<Label *>()->height(), 2 * line + 1);
    EXPECT_GE(banner->findChild<Label *>()->height(), 2 * line - 1);
    click(banner->action());
    EXPECT_EQ(retried.count(), 1);
}

TEST_F(ControlsTest, BadgesCountToNinetyNine)
{
    // Covers both sides of each limit: 0 and below give no text, 1 and 99 show as they are, and
    // 100 is the first to become "99+".
    const std::vector<std::pair<int, QString>> cases = {{-3, ""},   {0, ""},      {1, "1"},
                                                        {99, "99"}, {100, "99+"}, {12345, "99+"}};
    for (const auto &[count, text] : cases) {
        EXPECT_EQ(badgeText(count), text) << count;
        EXPECT_EQ(Badge(count).text(), text) << count;
    }
    // An empty badge keeps its height, so rows with and without one line up.
    EXPECT_EQ(Badge(0).sizeHint().height(), Badge(5).sizeHint().height());

    NavigationBar bar(NavigationBar::Placement::Rail);
    bar.addItem("chat", "消息");
    bar.setBadge(0, 100);
    // The spoken text is set apart from the badge, so it can give the exact number where the badge
    // stops at "99+". Clearing it brings back the item's own label.
    bar.setAccessibleText(0, "100 条未读消息");
    EXPECT_EQ(bar.item(0)->accessibleName(), "100 条未读消息");
    bar.setAccessibleText(0, {});
    EXPECT_EQ(bar.item(0)->accessibleName(), "消息");
}

TEST_F(ControlsTest, ButtonsArePressedByKeyboardButNotWhileBusy)
{
    auto *field = new TextField("名称");
    auto *primary = new Button("保存");
    auto *icon = new IconButton(Icon("refresh"), "刷新");
    m_root->setBody(column({field, primary, icon}));
    settle();
    QSignalSpy saved(primary, &QAbstractButton::clicked);
    QSignalSpy refreshed(icon, &QAbstractButton::clicked);
    // The three spies tell apart who took a key: the field reports submitted, the buttons report
    // clicked.
    QSignalSpy submitted(field, &TextField::submitted);

    // Enter in a field is the field's, not the button's.
    field->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(saved.count(), 0);

    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), primary);
    // Return and Space each have to press the button once, hence two clicks. Qt buttons react to
    // Space by themselves, while Return outside a dialog is up to the kit.
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    EXPECT_EQ(saved.count(), 2);
    press(Qt::Key_Tab);
    // Enter on the keypad is a key of its own in Qt, Key_Enter and not Key_Return, so it is tried
    // separately.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(refreshed.count(), 1);

    primary->setBusy(true);
    // A click while busy leaves the count at 2. The next one, after busy ends, makes it 3, which
    // shows that the button works again.
    click(primary);
    EXPECT_EQ(saved.count(), 2);
    primary->setBusy(false);
    EXPECT_TRUE(primary->isEnabled());
    click(primary);
    EXPECT_EQ(saved.count(), 3);

    // A button disabled before it was busy stays disabled after.
    primary->setEnabled(false);
    primary->setBusy(true);
    primary->setBusy(false);
    EXPECT_FALSE(primary->isEnabled());
}

TEST_F(ControlsTest, APasswordKeepsNoPastedLineBreaksAndStaysSecretWhenRevealed)
{
    auto *password = new TextField("密码", TextField::Mode::Password);
    m_root->setBody(column({password}));
    settle();
    QLineEdit *input = password->input();
    EXPECT_EQ(input->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(input->inputMethodHints() & Qt::ImhSensitiveData);
    EXPECT_TRUE(input->inputMethodHints() & Qt::ImhNoPredictiveText);

    password->setFocus();
    type("ab");
    // Holds both kinds of line break. They must vanish without a space in their place: "ab" and
    // the pasted text become "abcorrecthorse", 14 characters, with the cursor after the last.
    QApplication::clipboard()->setText("cor\r\nrect\nhorse");
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(password->text(), "abcorrecthorse");
    EXPECT_EQ(input->cursorPosition(), password->text().size());

    auto *reveal = password->findChild<IconButton *>();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->accessibleName(), "显示密码");
    click(reveal);
    EXPECT_TRUE(password->isRevealed());
    EXPECT_EQ(input->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(reveal->toolTip(), "隐藏密码");
    // QLineEdit drops its sensitive-data hint when its echo mode goes back to Normal, so the field
    // has to set the hint again on revealing. Without it an input method could learn the password.
    EXPECT_TRUE(input->inputMethodHints() & Qt::ImhSensitiveData);
    EXPECT_EQ(password->text(), "abcorrecthorse");
}

TEST_F(ControlsTest, TextIsSetInTheChineseFace)
{
    // QFontInfo tells which font is really used, where QFont would just repeat the name asked for.
    // The test therefore also fails if the font is not loaded and Qt falls back to another.
    EXPECT_EQ(QFontInfo(theme::font(theme::TextStyle::Body)).family(), "Noto Sans CJK SC");
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Noto Sans CJK SC");
    EXPECT_EQ(QFontInfo(theme::emojiFont(20)).family(), "Noto Color Emoji");
}

TEST_F(ControlsTest, IconsAreFoundByNameAndDrawnSharpAtEveryScale)
{
    EXPECT_FALSE(Icon("chat").isNull());
    EXPECT_TRUE(Icon("no-such-glyph").isNull());
    EXPECT_EQ(Icon("chat", Icon::Shape::Outlined).name(), "chat-outline");
    // A glyph without an outline stays as it is.
    EXPECT_EQ(Icon("refresh", Icon::Shape::Outlined).name(), "refresh");

    const QIcon icon = Icon("chat").toQIcon(theme::kPrimary);
    for (const qreal scale : {1.0, 1.5, 2.0}) {
        // The size is given in logical pixels and the pixmap comes back in device pixels: 24 at a
        // scale of 1.5 gives 36.
        const QPixmap pixmap = icon.pixmap(QSize(24, 24), scale);
        EXPECT_EQ(pixmap.size(), QSize(24, 24) * scale) << scale;
        const QImage image = pixmap.toImage();
        // Counts nearly opaque pixels and asks for more than a fifth of the area: over 115 of 576
        // at scale 1, and over 460 of 2304 at scale 2. A glyph drawn small in a large pixmap would
        // miss this.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 200 ? 1 : 0;
        // Drawn at the full resolution, the glyph covers a like share of every pixmap.
        EXPECT_GT(inked, image.width() * image.height() / 5) << scale;
    }
}

TEST_F(ControlsTest, NoticesShowErrorsByTheirTextAndGoAwayByThemselves)
{
    // Time moves just by advance(), so the test needs no real waiting. The first notice starts at
    // 0 s and the second at 3 s; the second still shows at 6 s and is gone at 7 s.
    ManualClock clock;
    showError(*m_root, StateError("组织已切换"));
    NoticeBar &notices = m_navigator->notices();
    EXPECT_EQ(notices.text(), "Bad state: 组织已切换");

    clock.advance(3s);
    showError(*m_root, ApiException(403, "forbidden", "没有权限"));
    // An ApiException is shown by its message alone, without the status or code, while the
    // StateError above keeps its "Bad state: " prefix.
    EXPECT_EQ(notices.text(), "没有权限");
    // The newer notice has its own four seconds.
    clock.advance(3s);
    EXPECT_TRUE(notices.isShowing());
    clock.advance(1s);
    EXPECT_FALSE(notices.isShowing());

    showError(*m_root, QString(kTrickyName));
    EXPECT_EQ(notices.findChild<Label *>()->textFormat(), Qt::PlainText);
}

} // namespace
} // namespace dravik::test

namespace dravik::test {
namespace {

TEST_F(ControlsTest, AComposerSendsOnEnterButNotWhileComposing)
{
    // The area is made for 1 to 5 lines; after one line break it has grown to 2.
    auto *composer = new TextArea({}, 1, 5);
    composer->setSubmitOnEnter(true);
    m_root->setBody(column({composer}));
    settle();
    QSignalSpy sent(composer, &TextArea::submitted);
    composer->setFocus();
    type("hi");
    press(Qt::Key_Return, Qt::ShiftModifier);
    type("there");
    EXPECT_EQ(composer->text(), "hi\nthere");
    EXPECT_EQ(composer->visibleLines(), 2);

    // Enter that the input method still needs for its own text sends nothing.
    QInputMethodEvent composing("ni", {});
    // "ni" is now text under composition and not yet part of the composer's text. Return at this
    // point belongs to the input method, so submitted must not fire.
    QApplication::sendEvent(composer->input(), &composing);
    press(Qt::Key_Return);
    EXPECT_EQ(sent.count(), 0);
    // The commit puts the finished character in and ends the composition, after which the same key
    // sends.
    QInputMethodEvent committed;
    committed.setCommitString("你");
    QApplication::sendEvent(composer->input(), &committed);

    press(Qt::Key_Return);
    EXPECT_EQ(sent.count(), 1);
    EXPECT_EQ(composer->text(), "hi\nthere你");

    // No-break spaces stay what they are.
    composer->setText(QString("100") + QChar(0x00A0) + "元");
    // Qt's toPlainText() turns U+00A0 into an ordinary space, so a text() that merely passed its
    // result on would fail here.
    EXPECT_EQ(composer->text(), QString("100") + QChar(0x00A0) + "元");
}

} // namespace
} // namespace dravik::test

namespace dravik::test {
namespace {

TEST_F(ControlsTest, TogglesAndChoicesWorkByKeyboard)
{
    auto *check = new CheckBox(kTrickyName);
    auto *toggle = new Switch;
    auto *department = new ChoiceField("部门");
    department->setItems(
        {{.value = "", .text = "全部成员"}, {.value = "d1", .text = "研发中心"}, {.value = "d2", .text = "市场部"}});
    department->setValue("");
    // Narrower than the window, wider than its longest choice needs.
    department->setFixedWidth(420);
    m_root->setBody(column({check, toggle, department}));
    settle();
    QSignalSpy chosen(department, &ChoiceField::chosen);

    check->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->accessibleName(), kTrickyName);
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    EXPECT_TRUE(toggle->isChecked());
    click(toggle);
    EXPECT_FALSE(toggle->isChecked());

    // Focus goes back to the switch by hand, so that a single Tab has to land on the choice
    // field's inner box.
    toggle->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), department->box());
    EXPECT_EQ(department->text(), "全部成员");
    press(Qt::Key_Return);
    const auto *choices = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(choices, nullptr);
    // The list is as wide as the field it drops from.
    EXPECT_EQ(choices->itemRect(0).width(), department->box()->width());
    // The menu opens with no current item, so the first Down goes to the entry with the empty
    // value and the second to "d1".
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(department->value(), "d1");
    EXPECT_EQ(department->text(), "研发中心");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toString(), "d1");
    // The focus is back on the field for the next choice; Escape leaves the choice as it was.
    EXPECT_EQ(QApplication::focusWidget(), department->box());
    press(Qt::Key_Down);
    press(Qt::Key_Escape);
    EXPECT_EQ(department->value(), "d1");
    EXPECT_EQ(m_navigator->top(), m_root);

    department->setReadOnly(true);
    // Both ways of opening, key and mouse, must leave the root page on top once the field is
    // read-only.
    press(Qt::Key_Return);
    click(department->box());
    EXPECT_EQ(m_navigator->top(), m_root);
}

TEST_F(ControlsTest, ALongMenuScrollsToTheItemChosenByKeyboard)
{
    QList<MenuItem> items;
    for (int index = 0; index < 60; ++index)
        items.append({.value = QString::number(index), .text = "部门 " + QString::number(index)});
    const auto chosen = openMenu(*m_root, m_root->mapToGlobal(QPoint(20, 20)), items);
    auto *menu = qobject_cast<Menu *>(m_navigator->top());
    ASSERT_NE(menu, nullptr);
    EXPECT_LE(menu->height(), m_navigator->height());
    // The first Down selects item 0, so 40 of them end on item 39, the value expected below.
    for (int step = 0; step < 40; ++step)
        press(Qt::Key_Down);
    EXPECT_TRUE(menu->rect().contains(menu->itemRect(menu->current())));
    // The rectangle is in the menu's own coordinates after scrolling, so this click also proves
    // that itemRect() matches what is drawn there.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->itemRect(menu->current()).center());
    EXPECT_EQ(wait(chosen), std::optional<QString>("39"));
}

} // namespace
} // namespace dravik::test
